#pragma once
// The package files of one team run: one per consultant with entries, each under a name of
// its own even where two consultants' names give the same file on a system that ignores
// letter case.
#include "transfer/team_plan.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kelmarin {

// File names (safe_filename and KELMARIN_EXT) for `consultants`, in order. Names that
// coincide ignoring case keep the first as it is; each later one takes the first of
// " (2)", " (3)"... before the extension that no other name of the run holds, so no
// package of the run replaces another.
QStringList team_file_names(const QStringList& consultants);

// One package to write.
struct TeamPackageJob {
  QString consultant;
  QString title;  // "<project folder> – <consultant>"
  QString path;   // in the output folder
  std::vector<ExportEntry> entries;
};

// The packages of `plans`: every consultant whose plan has an entry, in plan order.
std::vector<TeamPackageJob> team_package_jobs(const TeamPlans& plans, const QString& folder_label,
                                              const QString& out_dir);

// True when some entry carries a login, VPN or shortcut password.
bool plans_hold_passwords(const TeamPlans& plans);
// True when some plan has an entry.
bool plans_have_entries(const TeamPlans& plans);

}  // namespace kelmarin
