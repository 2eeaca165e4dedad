// Team package planning over the cases that decide where rows, VPN records and shortcuts
// end up: one table, each plan written out as compact text.
#include "transfer/team_plan.h"

#include "app/texts.h"

#include <gtest/gtest.h>

namespace kelmarin {
namespace {

// Builds a row as the sheet reader delivers it: language is there even when empty, while other
// fields exist only when the case names them.
TeamRow row(std::initializer_list<std::pair<const char*, const char*>> fields) {
  TeamRow r{{"language", ""}};
  for (const auto& [k, v] : fields) r[QString::fromLatin1(k)] = QString::fromUtf8(v);
  return r;
}

// Writes the plans as text so that one comparison covers order, content and warnings. A login
// reads client/user/language/mode, then /pw= with the password if there is one, /D for the default
// and /I for initial, as in 100/JDOE/EN/auto/pw=init/D/I. Warnings follow the entries of their
// consultant.
std::string render(const TeamPlans& plans) {
  QStringList out;
  for (const auto& [name, plan] : plans) {
    out << name + ":";
    for (const ExportEntry& e : plan.entries) {
      QStringList logins;
      for (const ExportLogin& l : e.logins)
        logins << QString("%1/%2/%3/%4%5%6%7")
                      .arg(l.client, l.user, l.language, l.pw_mode, l.password.isEmpty() ? "" : "/pw=" + l.password,
                           l.is_default ? "/D" : "", l.initial ? "/I" : "");
      QStringList links;
      for (const ExportLink& k : e.links)
        links << QString("%1|%2|%3|%4|%5").arg(k.type, k.name, k.url, k.user, k.password);
      // The VPN part lists client, address, user, group, notes and password between bars, empty
      // ones included, so vpn=|||g|| means a group and nothing else. A dash stands for a record
      // without any value.
      out << QString("  %1 %2 [%3] %4 vpn=%5 links=%6")
                 .arg(e.sid, e.name, e.folder, logins.join(", "),
                      e.vpn.any_value()
                          ? QStringList{e.vpn.client, e.vpn.url, e.vpn.user, e.vpn.group, e.vpn.notes, e.vpn.password}
                                .join('|')
                          : QString("-"),
                      links.join("; "));
    }
    for (const QString& w : plan.warnings) out << "  ! " + w;
  }
  return out.join('\n').toStdString();
}

TEST(TeamPlan, WhereRowsGo) {
  // The expected warnings are English texts, so the language is fixed before planning.
  set_ui_language("en");
  // PRD has two connections and the plans take the first, Prod A. EMP is known but has no
  // connection, which gives the same warning as an SID that is not in the map.
  const std::map<QString, std::vector<TeamConnItem>> folder = {
      {"PRD",
       {{"c1", "Prod A", "PRD", {"AS", "prd-a"}, "ACME / A"}, {"c2", "Prod B", "PRD", {"AS", "prd-b"}, "ACME / B"}}},
      {"QAS", {{"c3", "Quality", "QAS", {}, ""}}},
      {"EMP", {}},
  };
  // Only c1 has saved VPN details, so a QAS entry shows a dash unless the consultant's own rows
  // supply a VPN.
  ExportVpn saved;
  saved.client = "FortiClient";
  saved.url = "vpn.acme";
  saved.password = "savedpw";
  const std::map<QString, ExportVpn> vpn = {{"c1", saved}};
  // The first link has neither type nor name and comes out as a web link with an empty name. The
  // second has no address and is left out. The lead's user and password are removed from the
  // others.
  const std::map<QString, std::vector<ExportLink>> links = {
      {"c1",
       {{"", "", "https://intranet", "lead", "leadpw"},
        {"web", "No address", "", "", ""},
        {"fiori", "FLP", "https://flp", "lead", ""},
        {"rdp", "Jump", "jump.acme", "lead", "leadpw"}}},
  };

  const struct {
    const char* what;
    std::vector<TeamRow> rows;
    const char* expect;
  } cases[] = {
      {"two clients of one system: one entry, first login default; saved VPN and shortcuts travel without users",
       {row({{"consultant", "Ali"}, {"sid", "PRD"}, {"client", "100"}, {"user", "jdoe"}, {"password", "init"}}),
        row({{"consultant", "Ali"}, {"sid", "PRD"}, {"client", "200"}, {"language", "DE"}})},
       "Ali:\n"
       "  PRD Prod A [ACME / A] 100/JDOE/EN/auto/pw=init/D/I, 200//DE/auto vpn=FortiClient|vpn.acme||||savedpw "
       "links=web||https://intranet||; fiori|FLP|https://flp||; rdp|Jump|jump.acme||"},
      {"two consultants, same system: separate plans; unknown SIDs warn once per consultant",
       {row({{"consultant", "Ali"}, {"sid", "DEV"}}), row({{"consultant", "Ali"}, {"sid", "QAS"}}),
        row({{"consultant", "ali"}, {"sid", "QAS"}, {"user", "x"}}), row({{"consultant", "Ali"}, {"sid", "DEV"}}),
        row({{"consultant", "Ali"}, {"sid", "DEV"}}), row({{"consultant", "Bea"}, {"sid", "DEV"}}),
        row({{"consultant", "Bea"}, {"sid", "EMP"}})},
       "Ali:\n  QAS Quality [] //EN/auto/D vpn=- links=\n  ! DEV is not in this project folder and was skipped.\n"
       "ali:\n  QAS Quality [] /X/EN/auto/D vpn=- links=\n"
       "Bea:\n  ! DEV is not in this project folder and was skipped.\n  ! EMP is not in this project folder and was "
       "skipped."},
      {"the consultant's first VPN row serves earlier rows; a row's own VPN wins; later rows change nothing",
       {row({{"consultant", "Cem"}, {"sid", "QAS"}}),
        row({{"consultant", "Cem"}, {"sid", "PRD"}, {"vpn_url", "own.vpn"}, {"vpn_password", "v1"}}),
        row({{"consultant", "Cem"}, {"sid", "PRD"}, {"vpn_url", "later.vpn"}}),
        row({{"consultant", "Dag"}, {"sid", "QAS"}, {"vpn_group", "g"}}),
        row({{"consultant", "Dag"}, {"sid", "PRD"}, {"vpn_client", "Cisco"}})},
       "Cem:\n  QAS Quality [] //EN/auto/D vpn=|own.vpn||||v1 links=\n"
       "  PRD Prod A [ACME / A] //EN/auto/D, //EN/auto vpn=|own.vpn||||v1 "
       "links=web||https://intranet||; fiori|FLP|https://flp||; rdp|Jump|jump.acme||\n"
       "Dag:\n  QAS Quality [] //EN/auto/D vpn=|||g|| links=\n"
       "  PRD Prod A [ACME / A] //EN/auto/D vpn=Cisco||||| links=web||https://intranet||; fiori|FLP|https://flp||; "
       "rdp|Jump|jump.acme||"},
      {"a consultant's VPN row, even a later one, comes before the lead's saved VPN details",
       {row({{"consultant", "Gul"}, {"sid", "PRD"}}),
        row({{"consultant", "Gul"}, {"sid", "QAS"}, {"vpn_user", "gul"}})},
       "Gul:\n  PRD Prod A [ACME / A] //EN/auto/D vpn=||gul||| "
       "links=web||https://intranet||; fiori|FLP|https://flp||; rdp|Jump|jump.acme||\n"
       "  QAS Quality [] //EN/auto/D vpn=||gul||| links="},
      {"Fiori and RDP from rows: known addresses reuse the saved copy; later rows overwrite only with values",
       {row({{"consultant", "Eda"},
             {"sid", "PRD"},
             {"fiori_url", " https://flp "},
             {"rdp_host", "jump.acme"},
             {"rdp_user", "eda"},
             {"rdp_password", "r1"}}),
        row({{"consultant", "Eda"},
             {"sid", "PRD"},
             {"fiori_url", "https://new"},
             {"rdp_host", "jump.acme"},
             {"rdp_password", "r2"}}),
        row({{"consultant", "Eda"}, {"sid", "PRD"}, {"fiori_url", "https://new"}, {"rdp_host", "rdp2"}}),
        row({{"consultant", "Eda"}, {"sid", "QAS"}, {"rdp_host", "rdp3"}, {"rdp_user", "e"}})},
       "Eda:\n  PRD Prod A [ACME / A] //EN/auto/D, //EN/auto, //EN/auto vpn=FortiClient|vpn.acme||||savedpw "
       "links=web||https://intranet||; fiori|FLP|https://flp||; rdp|Jump|jump.acme|eda|r2; "
       "fiori|Fiori Launchpad|https://new||; rdp|Remote desktop|rdp2||\n"
       "  QAS Quality [] //EN/auto/D vpn=- links=rdp|Remote desktop|rdp3|e|"},
  };
  // Names are compared with letter case, so Ali and ali are two consultants, and the repeated DEV
  // rows of Ali leave one warning.
  for (const auto& c : cases) EXPECT_EQ(render(plan_team_packages(c.rows, folder, vpn, links)), c.expect) << c.what;

  // No shortcuts given at all.
  EXPECT_EQ(render(plan_team_packages({row({{"consultant", "Fe"}, {"sid", "PRD"}})}, folder, {})),
            "Fe:\n  PRD Prod A [ACME / A] //EN/auto/D vpn=- links=");
}

}  // namespace
}  // namespace kelmarin
