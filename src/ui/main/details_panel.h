#pragma once
// The details panel beside the list (logon, VPN and shortcut tabs). A stand-in until the
// panel is built.
#include "ui/main/shell_part.h"

#include <QString>

#include <optional>

namespace kelmarin {

class DetailsPanel : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Converts profiles kept in the older one-login layout; saves when anything changed.
  virtual void migrate_profiles() {}
  // Enables or disables the panel's controls (disabled until a connection is shown).
  virtual void set_panel_state(bool enabled) {}
  // Fills the panel for a connection and login of the list's model (settling unsaved edits
  // first); none, or an id the model lacks, shows the empty panel.
  virtual void show_details(const std::optional<QString>& cid, const std::optional<QString>& lid) {}
};

}  // namespace kelmarin
