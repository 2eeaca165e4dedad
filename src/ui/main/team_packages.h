#pragma once
// Team packages: one package per consultant from a team workbook. A stand-in until the
// team dialog is built.
#include <QString>

#include <functional>
#include <optional>

namespace kelmarin {

class WindowServices;

class TeamPackages {
 public:
  explicit TeamPackages(WindowServices& services) : services_(services) {}
  virtual ~TeamPackages() = default;

  // Opens the team package dialog, the folder given by its label preset (none: no folder).
  virtual void open_team_wizard(const std::optional<QString>& folder_label = std::nullopt) {}

 protected:
  WindowServices& services_;
};

}  // namespace kelmarin
