/*
 * Turns team plans into the packages to write. The consultants with entries are collected first,
 * their file names are settled together, and then the jobs take those names in the same order; the
 * two checks at the end tell whether the plans hold passwords or entries at all.
 */
#include "transfer/team_files.h"

#include "app/constants.h"
#include "app/text_util.h"

#include <QDir>
#include <QSet>

namespace kelmarin {

QStringList team_file_names(const QStringList& consultants) {
  QStringList bases;
  QSet<QString> all;
  for (const QString& c : consultants) {
    bases << safe_filename(c);
    all.insert(bases.back().toCaseFolded());
  }
  QSet<QString> used;
  QStringList out;
  for (const QString& base : bases) {
    QString name = base;
    if (used.contains(base.toCaseFolded())) {
      // With the bases Ann, ann and Ann (2), the second finds "ann (2)" in all, so it becomes "ann
      // (3)" and the third keeps its own name. Searching used alone would miss names still to
      // come.
      for (int k = 2;; ++k) {
        name = base + QStringLiteral(" (%1)").arg(k);
        const QString folded = name.toCaseFolded();
        if (!all.contains(folded) && !used.contains(folded)) break;
      }
    }
    used.insert(name.toCaseFolded());
    out << name + KELMARIN_EXT;
  }
  return out;
}

std::vector<TeamPackageJob> team_package_jobs(const TeamPlans& plans, const QString& folder_label,
                                              const QString& out_dir) {
  QStringList consultants;
  for (const auto& [consultant, plan] : plans)
    if (!plan.entries.empty()) consultants << consultant;
  const QStringList names = team_file_names(consultants);
  std::vector<TeamPackageJob> jobs;
  const QDir dir(out_dir);
  int i = 0;
  for (const auto& [consultant, plan] : plans) {
    // Must skip the same plans as the loop above; otherwise i would pair consultants with the
    // wrong names.
    if (plan.entries.empty()) continue;
    jobs.push_back({consultant, folder_label + QStringLiteral(" \u2013 ") + consultant,
                    QDir::toNativeSeparators(dir.filePath(names[i++])), plan.entries});
  }
  return jobs;
}

bool plans_hold_passwords(const TeamPlans& plans) {
  for (const auto& [consultant, plan] : plans)
    for (const ExportEntry& e : plan.entries) {
      if (!e.vpn.password.isEmpty()) return true;
      for (const ExportLogin& l : e.logins)
        if (!l.password.isEmpty()) return true;
      for (const ExportLink& k : e.links)
        if (!k.password.isEmpty()) return true;
    }
  return false;
}

bool plans_have_entries(const TeamPlans& plans) {
  for (const auto& [consultant, plan] : plans)
    if (!plan.entries.empty()) return true;
  return false;
}

}  // namespace kelmarin
