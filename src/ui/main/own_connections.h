#pragma once
// Own connections: the editor for new ones and for the server details of existing ones,
// and their deletion with every password kept for them.
#include "ui/main/shell_part.h"

#include <QString>

#include <optional>

namespace kelmarin {

class OwnConnections : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Opens the editor for a new own connection, in the first folder of the connection
  // shown (none for the Other folder or when none is shown).
  virtual void new_connection();
  // Opens the editor for a new own connection preset to `folder` ("A / B").
  virtual void new_in_folder(const QString& folder);
  // Opens the editor on the own connection `cid`; nothing for another id.
  virtual void edit_connection(const QString& cid);
  // Asks, then deletes the current own connection with its profile and the passwords of
  // its logins, VPN and shortcuts, saves and reloads the list. Nothing for a landscape
  // connection or without a current one.
  virtual void delete_connection();
};

}  // namespace kelmarin
