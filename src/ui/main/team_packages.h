#pragma once
// Team packages: one package per consultant from a team workbook. Opens the team package
// dialog, saves the empty workbook template, and gathers what the window knows about the
// connections of a project folder for the planning.
#include "transfer/team_plan.h"
#include "ui/main/shell_part.h"
#include "ui/team/team_package_dialog.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace kelmarin {

class TeamPackages : public ShellPart, public TeamHost {
 public:
  using ShellPart::ShellPart;

  // Opens the team package dialog, the folder given by its label preset (none: the dialog
  // chooses).
  virtual void open_team_wizard(const std::optional<QString>& folder_label = std::nullopt);
  // Asks for a file and writes the empty team workbook there; `parent` (none: the main
  // window) owns the picker and the boxes.
  void save_team_template(QWidget* parent) override;
  // The plans of plan_team_packages for the connections under the folder named by
  // `folder_label` ("A / B"), with their saved VPN details (VPN password from the vault)
  // and shortcuts.
  TeamPlans plan_team(const QString& folder_label, const std::vector<TeamRow>& rows) override;

  QStringList team_folder_labels() override;
  std::optional<QString> current_folder_label() override;
  void set_status(const QString& text) override;
  void post(std::function<void()> call) override;
};

}  // namespace kelmarin
