#pragma once
// Team packages: one package per consultant from a team workbook. A stand-in until the
// team dialog is built.
#include "ui/main/shell_part.h"

#include <QString>

#include <optional>

namespace kelmarin {

class TeamPackages : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Opens the team package dialog, the folder given by its label preset (none: no folder).
  virtual void open_team_wizard(const std::optional<QString>& folder_label = std::nullopt) {}
};

}  // namespace kelmarin
