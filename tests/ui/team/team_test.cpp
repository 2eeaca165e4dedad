/*
 * Supplies the connections and the host that the team package tests plan against. Planning is
 * answered directly from the host's folder map, while reports posted by a worker wait in a queue
 * guarded by a mutex until drain() runs them on the test's thread. A test waits for the worker
 * first, then drains.
 */
#include "team_test.h"

#include <QByteArray>

#include <stdexcept>

namespace kelmarin::test {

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
      // Locked only while a report is taken out: one that posts again as it runs cannot deadlock,
      // and its new report runs in this same drain.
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
