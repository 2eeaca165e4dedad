#pragma once
// The details panel beside the list (logon, VPN and shortcut tabs). A stand-in until the
// panel is built.
#include "ui/main/shell_part.h"

namespace kelmarin {

class DetailsPanel : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Converts profiles kept in the older one-login layout; saves when anything changed.
  virtual void migrate_profiles() {}
};

}  // namespace kelmarin
