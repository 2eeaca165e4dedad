#pragma once
// Own connections: the editor for new ones and the edit and delete commands. A stand-in
// until the editor is built.
#include "ui/main/shell_part.h"

namespace kelmarin {

class OwnConnections : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Opens the editor for a new own connection.
  virtual void new_connection() {}
};

}  // namespace kelmarin
