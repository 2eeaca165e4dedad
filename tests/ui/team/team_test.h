#pragma once
// Shared set-up of the team package tests: a team workbook written in the test, and a
// host that plans over a small project folder and queues the worker's reports.
#include "transfer/team_plan.h"
#include "test_support.h"
#include "ui/team/team_package_dialog.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace kelmarin::test {

// Customers / ACME: PRD and S4DEV; Customers / ACME / QA: QAS.
std::map<QString, std::vector<TeamConnItem>> acme_conns();

class FakeTeamHost : public TeamHost {
 public:
  QStringList labels{QStringLiteral("Customers"), QStringLiteral("Customers / ACME"), QStringLiteral("Internal")};
  std::optional<QString> current;
  // The connections of the folder "Customers / ACME"; every other folder is empty.
  std::map<QString, std::vector<TeamConnItem>> folder_conns = acme_conns();
  std::map<QString, ExportVpn> conn_vpn;
  QStringList planned;  // folder labels of the plan_team calls
  QStringList statuses;
  std::vector<QWidget*> template_parents;

  QStringList team_folder_labels() override { return labels; }
  std::optional<QString> current_folder_label() override { return current; }
  TeamPlans plan_team(const QString& folder_label, const std::vector<TeamRow>& rows) override;
  void save_team_template(QWidget* parent) override { template_parents.push_back(parent); }
  void set_status(const QString& text) override { statuses << text; }
  void post(std::function<void()> call) override;

  // Runs the reports posted so far, in order, on this (the UI) thread.
  int drain();

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
};

}  // namespace kelmarin::test
