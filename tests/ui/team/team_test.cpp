#include "team_test.h"

#include <QByteArray>

#include <stdexcept>
#include <xlsxwriter.h>

namespace kelmarin::test {

void write_team_workbook(const QString& path, const std::vector<QStringList>& rows) {
  const QByteArray file = path.toLocal8Bit();
  lxw_workbook* wb = workbook_new(file.constData());
  if (!wb) throw std::runtime_error("workbook_new");
  lxw_worksheet* sheet = workbook_add_worksheet(wb, nullptr);
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].isNull())
        worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                               rows[r][c].toUtf8().constData(), nullptr);
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("workbook_close");
}

std::map<QString, std::vector<TeamConnItem>> acme_conns() {
  auto item = [](const char* id, const char* name, const char* sid, const char* host, const char* folder) {
    return TeamConnItem{id, name, sid, {"AS", host, "00", {}, {}, {}, {}}, folder};
  };
  return {{"PRD", {item("c-prd", "ACME Production", "PRD", "prd.acme.example", "ACME")}},
          {"S4DEV", {item("c-s4", "ACME S/4 Development", "S4DEV", "s4.acme.example", "ACME")}},
          {"QAS", {item("c-qas", "ACME Quality", "QAS", "qas.acme.example", "ACME / QA")}}};
}

TeamPlans FakeTeamHost::plan_team(const QString& folder_label, const std::vector<TeamRow>& rows) {
  planned << folder_label;
  if (folder_label == QLatin1String("Customers / ACME")) return plan_team_packages(rows, folder_conns, conn_vpn);
  return plan_team_packages(rows, {}, {});
}

void FakeTeamHost::post(std::function<void()> call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

int FakeTeamHost::drain() {
  int n = 0;
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard lock(mutex_);
      if (calls_.empty()) return n;
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    call();
    ++n;
  }
}

}  // namespace kelmarin::test
