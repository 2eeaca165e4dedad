// The window's team commands: what plan_team gathers for a project folder, the template
// save with its picker, failure and question, and the team dialog they open.
#include "ui/main/team_packages.h"

#include "platform/fake/fake_credentials.h"
#include "platform/fake/fake_shell.h"
#include "shell_fixture.h"
#include "data/vault.h"
#include "transfer/team_workbook.h"
#include "ui/look/dropdown.h"

#include <QDir>
#include <QFileInfo>

namespace kelmarin {
namespace {

// The window and the real list must exist before TeamPackages is made on that window. The window's
// parts own the object; `team` only points to it and is valid as long as that part is not
// replaced.
struct TeamTest : test::ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    open();
    ShellParts& p = window->parts();
    real = use_real_list();
    auto t = std::make_unique<TeamPackages>(*window);
    team = t.get();
    p.team = std::move(t);
  }

  // A landscape connection listed in `paths`.
  void add(const char* id, const char* name, const char* sid, const char* host, const std::vector<FolderPath>& paths) {
    // A connection is entered on both sides: the entry carries its folder labels, and the model
    // lists its id under each path. The two must agree, since the model keeps them separately.
    ConnectionModel& m = real->model();
    ConnectionEntry e;
    e.id = id;
    e.name = name;
    e.sid = sid;
    e.source = "xml";
    e.spec.type = "AS";
    e.spec.host = host;
    e.spec.instance = "00";
    for (const FolderPath& p : paths) e.folders << p.join(" / ");
    m.put_entry(e);
    for (const FolderPath& p : paths) {
      m.add_path(p);
      m.folder_items[p].add(id);
    }
  }

  static TeamRow row(const char* consultant, const char* sid) { return {{"consultant", consultant}, {"sid", sid}}; }

  ConnectionList* real = nullptr;
  TeamPackages* team = nullptr;
  test::ScriptedPickers pickers;
  platform::fake::FakeShell shell;
  platform::fake::ScopedFakeCredentials vault;
};

const FolderPath ACME = {"Customers", "ACME"};
const FolderPath QA = {"Customers", "ACME", "QA"};
const FolderPath OTHER = {"Customers", "Other"};

// Four rows for one consultant give one plan. PRD, QAS and DEV are found below the project folder,
// while OTH lies in another folder and leaves only a warning.
TEST_F(TeamTest, PlanTeamGathersTheProjectFolder) {
  add("prd", "ACME Production", "PRD", "prd.acme", {ACME, QA});  // in two of its folders: one item
  // The system id is compared without regard to case, so "prd" meets "PRD" and the connection that
  // comes first in the tree wins.
  add("prd2", "ACME Prod copy", "prd", "prd2.acme", {QA});        // same key PRD, second in tree order
  add("qas", "ACME Quality", "QAS", "qas.acme", {QA});
  add("dev", "ACME Dev", "DEV", "dev.acme", {QA});
  add("oth", "Other Prod", "OTH", "oth", {OTHER});
  ConfigStore& s = window->store();
  s.update_profile("prd", {{"vpn", {{"client", "cisco"}, {"url", "vpn.acme"}, {"user", "lead"}}},
                           {"links", Json::array({{{"id", "k-1"}, {"type", "web"}, {"name", "Wiki"}, {"url", "w"},
                                                   {"user", "lead"}}})}});
  cred_set(vpn_key("prd"), "vpn-secret");
  s.update_profile("qas", {{"vpn", {{"url", "vpn2.acme"}}}});  // saved VPN details, no stored password

  // The stray spaces in the label must not matter: it still means the path Customers, ACME.
  const TeamPlans plans = team->plan_team(" Customers /  ACME ", {row("Ayla", "PRD"), row("Ayla", "QAS"),
                                                                 row("Ayla", "DEV"), row("Ayla", "OTH")});
  ASSERT_EQ(plans.size(), 1u);
  const TeamPlan& p = plans[0].second;
  ASSERT_EQ(p.entries.size(), 3u);
  EXPECT_EQ(p.entries[0].name, "ACME Production");
  // The folder starts at the project folder itself: "Customers" is dropped, and a subfolder gives
  // "ACME / QA".
  EXPECT_EQ(p.entries[0].folder, "ACME");
  EXPECT_EQ(p.entries[0].spec.host, "prd.acme");
  EXPECT_EQ(p.entries[0].spec.instance, "00");
  EXPECT_EQ(p.entries[0].vpn.url, "vpn.acme");
  // The stored VPN password travels with the entry. Where none is stored, as for QAS, the field
  // stays empty and the other VPN details are still taken.
  EXPECT_EQ(p.entries[0].vpn.password, "vpn-secret");
  ASSERT_EQ(p.entries[0].links.size(), 1u);
  EXPECT_EQ(p.entries[0].links[0].url, "w");
  // The link was saved with the user "lead", and that name must not reach the team's package.
  EXPECT_TRUE(p.entries[0].links[0].user.isEmpty());
  EXPECT_EQ(p.entries[1].folder, "ACME / QA");
  EXPECT_EQ(p.entries[1].vpn.url, "vpn2.acme");
  EXPECT_TRUE(p.entries[1].vpn.password.isEmpty());
  EXPECT_FALSE(p.entries[2].vpn.any_value());  // no VPN details saved
  EXPECT_EQ(p.warnings, QStringList{T("team_warn_sid", {{"s", "OTH"}})});

  // A folder name alone is no path under "Customers"; the empty label holds nothing.
  for (const QString& label : {QStringLiteral("ACME"), QString()})
    EXPECT_TRUE(team->plan_team(label, {row("Ayla", "PRD")})[0].second.entries.empty()) << label.toStdString();
}

TEST_F(TeamTest, FolderLabelsAndTheCurrentConnectionsFolder) {
  add("prd", "ACME Production", "PRD", "prd.acme", {QA, ACME});
  add("loose", "Loose", "LOS", "l", {no_folder_path()});
  // "Customers" is listed although no connection was put there, so adding a path also registers
  // the folders above it. The loose connection adds no label.
  EXPECT_EQ(team->team_folder_labels(), (QStringList{"Customers", "Customers / ACME", "Customers / ACME / QA"}));
  EXPECT_EQ(team->current_folder_label(), std::nullopt);
  // Its first folder in the order the folders were registered.
  real->set_current(QStringLiteral("prd"), std::nullopt);
  // QA was passed first, but its parent ACME is registered ahead of it, so ACME is the answer.
  EXPECT_EQ(team->current_folder_label(), QStringLiteral("Customers / ACME"));
  real->set_current(QStringLiteral("loose"), std::nullopt);
  EXPECT_EQ(team->current_folder_label(), std::nullopt);
}

// Three runs share one window: no scripted answer counts as cancelling, then a path that cannot be
// written, then a good one. The status text set first has to survive the first two.
TEST_F(TeamTest, SaveTeamTemplate) {
  window->set_status("before");
  // Cancelled: nothing written, nothing shown.
  team->save_team_template(nullptr);
  ASSERT_EQ(pickers.calls.size(), 1u);
  EXPECT_EQ(pickers.calls[0].op, "save");
  // Without an owner the picker belongs to the main window; with one, the picker and the question
  // both use it, as the last run checks.
  EXPECT_EQ(pickers.calls[0].parent, window.get());
  EXPECT_EQ(pickers.calls[0].title, T("btn_template"));
  EXPECT_EQ(pickers.calls[0].suggested_name, "Kelmarin_Team_Template.xlsx");
  EXPECT_EQ(pickers.calls[0].default_suffix, "xlsx");
  EXPECT_EQ(pickers.calls[0].filters, (std::vector<FileFilter>{{"Excel", "*.xlsx"}}));
  EXPECT_TRUE(boxes.calls.empty());

  // A folder that does not exist: the error box and no question.
  pickers.answers.push_back(QDir::toNativeSeparators(dir + "/missing/t.xlsx"));
  team->save_team_template(nullptr);
  ASSERT_EQ(boxes.kinds(), QStringList{"error"});
  // The message filled with an empty reason gives the fixed beginning, so the wording of the
  // reason itself is left open.
  EXPECT_TRUE(boxes.calls[0].text.startsWith(T("err_export", {{"e", ""}})));
  EXPECT_EQ(window->status_line().text(), "before");

  // Written: the file name alone in the status, then the question; Yes opens the file.
  boxes.calls.clear();
  QWidget owner;
  const QString path = QDir::toNativeSeparators(dir + "/Team list.xlsx");
  pickers.answers.push_back(path);
  boxes.answers.push_back(true);
  team->save_team_template(&owner);
  EXPECT_EQ(pickers.calls.back().parent, &owner);
  EXPECT_TRUE(QFileInfo(path).size() > 0);
  EXPECT_EQ(window->status_line().text(), T("st_template_saved", {{"p", "Team list.xlsx"}}));
  ASSERT_EQ(boxes.kinds(), QStringList{"ask"});
  EXPECT_EQ(boxes.calls[0].text, T("tpl_open_ask"));
  EXPECT_EQ(boxes.calls[0].parent, &owner);
  EXPECT_EQ(shell.calls, (QVector<platform::fake::FakeShell::Call>{{"path", path}}));
  // The written template can be read back as a team sheet and holds no rows yet.
  EXPECT_FALSE(read_team_sheet(path).rows.size());
}

TEST_F(TeamTest, OpenTeamWizardPresetsTheFolder) {
  add("prd", "ACME Production", "PRD", "prd.acme", {ACME});
  // The call returns while the dialog is still open, so the test can find it among the window's
  // children, look at it and delete it.
  team->open_team_wizard(QStringLiteral("Customers / ACME"));
  auto* dialog = window->findChild<TeamPackageDialog*>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->folder->get(), "Customers / ACME");
  EXPECT_TRUE(dialog->isModal() || dialog->windowModality() == Qt::ApplicationModal);
  delete dialog;
}

}  // namespace
}  // namespace kelmarin
