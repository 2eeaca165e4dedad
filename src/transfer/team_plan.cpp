/*
 * Sorts workbook rows into one plan per consultant, with one entry per connection and one login
 * per matched row. A first pass reads the keys of the rows and notes a VPN record for each
 * consultant that has one; the second finds the connection by system id, creates its entry on
 * first contact and adds the row's login and links. Rows whose system is not in the folder lead to
 * a warning instead. Index maps find plans and entries, while the vectors keep the order of first
 * appearance.
 */
#include "transfer/team_plan.h"

#include "app/text_util.h"
#include "app/texts.h"

#include <QSet>

#include <unordered_map>

namespace kelmarin {

namespace {

ExportVpn row_vpn(const TeamRow& row) {
  ExportVpn v;
  v.client = team_value(row, QStringLiteral("vpn_client"));
  v.url = team_value(row, QStringLiteral("vpn_url"));
  v.user = team_value(row, QStringLiteral("vpn_user"));
  v.group = team_value(row, QStringLiteral("vpn_group"));
  v.notes = team_value(row, QStringLiteral("vpn_notes"));
  v.password = team_value(row, QStringLiteral("vpn_password"));
  return v;
}

struct Building {
  TeamPlan plan;
  // An index rather than a pointer, because entries grows and may move its elements.
  std::unordered_map<QString, std::size_t> entry_of;  // connection id -> index in entries
  QSet<QString> warned;                                // system ids already warned about
};

// The fields of a row that planning reads more than once.
struct RowKeys {
  QString consultant;
  QString sid;
  ExportVpn vpn;
};

}  // namespace

TeamPlans plan_team_packages(const std::vector<TeamRow>& rows,
                             const std::map<QString, std::vector<TeamConnItem>>& folder_conns,
                             const std::map<QString, ExportVpn>& conn_vpn,
                             const std::map<QString, std::vector<ExportLink>>& conn_links) {
  // Each consultant's own VPN record: that of the first row with any VPN value.
  std::vector<RowKeys> keys;
  keys.reserve(rows.size());
  std::unordered_map<QString, ExportVpn> consultant_vpn;
  for (const TeamRow& row : rows) {
    RowKeys& k = keys.emplace_back(RowKeys{team_value(row, QStringLiteral("consultant")),
                                           team_value(row, QStringLiteral("sid")), row_vpn(row)});
    // try_emplace keeps the first record. This needs a pass of its own, as a row may rely on a VPN
    // record that stands further down.
    if (k.vpn.any_value()) consultant_vpn.try_emplace(k.consultant, k.vpn);
  }

  std::vector<std::pair<QString, Building>> plans;
  std::unordered_map<QString, std::size_t> plan_of;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const TeamRow& row = rows[r];
    const QString& consultant = keys[r].consultant;
    // plans.size() is the index the new plan gets on the next line. The reference b holds for this
    // pass of the loop, since plans does not grow again before the next row.
    auto [pos, fresh] = plan_of.try_emplace(consultant, plans.size());
    if (fresh) plans.emplace_back(consultant, Building{});
    Building& b = plans[pos->second].second;

    const QString& sid = keys[r].sid;
    const auto found = folder_conns.find(sid);
    if (found == folder_conns.end() || found->second.empty()) {
      // Equal warnings come from equal system ids.
      if (!b.warned.contains(sid)) {
        b.warned.insert(sid);
        b.plan.warnings << T(QStringLiteral("team_warn_sid"), {{QStringLiteral("s"), sid}});
      }
      // The consultant keeps a plan even if all their rows end here, with warnings and no entries.
      continue;
    }
    // Every row of this system goes to the folder's first connection with it.
    const TeamConnItem& conn = found->second.front();

    auto [at, created] = b.entry_of.try_emplace(conn.id, b.plan.entries.size());
    if (created) {
      ExportEntry e;
      e.name = conn.name;
      e.folder = conn.export_folder;
      e.sid = conn.sid;
      e.spec = conn.spec;
      const ExportVpn& own = keys[r].vpn;
      // The first source that has a record wins as a whole; fields are not mixed. This runs when
      // the entry is created, so VPN values in a later row for the same connection do not change
      // it.
      if (own.any_value()) {
        e.vpn = own;
      } else if (const auto cv = consultant_vpn.find(consultant); cv != consultant_vpn.end()) {
        e.vpn = cv->second;
      } else if (const auto saved = conn_vpn.find(conn.id); saved != conn_vpn.end()) {
        e.vpn = saved->second;
      }
      if (const auto links = conn_links.find(conn.id); links != conn_links.end()) {
        for (const ExportLink& l : links->second) {
          if (l.url.isEmpty()) continue;
          // Built field by field so that the saved user and password stay behind.
          ExportLink copy;
          copy.type = l.type.isEmpty() ? QStringLiteral("web") : l.type;
          copy.name = l.name;
          copy.url = l.url;
          e.links.push_back(copy);
        }
      }
      b.plan.entries.push_back(std::move(e));
    }
    ExportEntry& entry = b.plan.entries[at->second];

    ExportLogin login;
    login.client = team_value(row, QStringLiteral("client"));
    login.user = team_value(row, QStringLiteral("user")).toUpper();
    login.language = team_value(row, QStringLiteral("language"));
    if (login.language.isEmpty()) login.language = QStringLiteral("EN");
    login.pw_mode = QStringLiteral("auto");
    login.password = team_value(row, QStringLiteral("password"));
    // The row that creates the entry gives the default login; later rows add theirs behind it,
    // also when they repeat one.
    login.is_default = entry.logins.empty();
    login.initial = !login.password.isEmpty();
    entry.logins.push_back(login);

    const QString fiori = strip_ws(team_value(row, QStringLiteral("fiori_url")));
    if (!fiori.isEmpty()) {
      bool known = false;
      for (const ExportLink& l : entry.links)
        if (l.type == QLatin1String("fiori") && l.url == fiori) known = true;
      if (!known) entry.links.push_back({QStringLiteral("fiori"), QStringLiteral("Fiori Launchpad"), fiori, {}, {}});
    }

    const QString host = strip_ws(team_value(row, QStringLiteral("rdp_host")));
    if (!host.isEmpty()) {
      // A saved shortcut copied above can match too and then receives the row's user and password.
      // If two rows name the same host, non-empty values of the later row replace the earlier ones
      // and blank ones leave them.
      ExportLink* rdp = nullptr;
      for (ExportLink& l : entry.links)
        if (l.type == QLatin1String("rdp") && l.url == host) {
          rdp = &l;
          break;
        }
      if (!rdp) {
        entry.links.push_back({QStringLiteral("rdp"), T(QStringLiteral("link_rdp_default")), host, {}, {}});
        rdp = &entry.links.back();
      }
      const QString user = team_value(row, QStringLiteral("rdp_user"));
      const QString password = team_value(row, QStringLiteral("rdp_password"));
      if (!user.isEmpty()) rdp->user = user;
      if (!password.isEmpty()) rdp->password = password;
    }
  }

  TeamPlans out;
  out.reserve(plans.size());
  for (auto& [name, b] : plans) out.emplace_back(name, std::move(b.plan));
  return out;
}

}  // namespace kelmarin
