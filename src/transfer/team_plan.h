#pragma once
// Team package planning: what each consultant's connection package holds, from the rows
// of a team workbook and what the project lead keeps for one project folder.
#include "transfer/export_entry.h"
#include "transfer/team_workbook.h"

#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace kelmarin {

// A connection of the project folder.
struct TeamConnItem {
  QString id;
  QString name;
  QString sid;  // upper case
  ExportSpec spec;
  QString export_folder;  // its folder text for the package, relative to the project folder
};

struct TeamPlan {
  std::vector<ExportEntry> entries;  // one per connection, in the order rows first reached them
  QStringList warnings;              // ready UI texts, in row order, each once
};

// Consultant name (exactly as read) to plan, in order of first appearance.
using TeamPlans = std::vector<std::pair<QString, TeamPlan>>;

// Plans one package per consultant. `folder_conns`: system id to the project folder's
// connections with that id, in tree order. `conn_vpn`: connection id to its saved VPN
// details with the VPN password. `conn_links`: connection id to its saved shortcuts
// (type, name, url; their users and passwords never travel). Pure apart from UI texts.
TeamPlans plan_team_packages(const std::vector<TeamRow>& rows,
                             const std::map<QString, std::vector<TeamConnItem>>& folder_conns,
                             const std::map<QString, ExportVpn>& conn_vpn,
                             const std::map<QString, std::vector<ExportLink>>& conn_links = {});

}  // namespace kelmarin
