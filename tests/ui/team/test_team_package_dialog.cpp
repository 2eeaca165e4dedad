// The team package dialog: the initial project folder, choosing the workbook and the
// output folder, the preview text, the refusals of Create packages in their order, and
// writing the packages on the worker with its progress, failure and final question.
#include "ui/team/team_package_dialog.h"

#include "app/texts.h"
#include "platform/fake/fake_shell.h"
#include "platform/system.h"
#include "team_test.h"
#include "test_support.h"
#include "transfer/package_file.h"
#include "transfer/package_lock.h"
#include "ui/dialogs/dialog_test.h"
#include "ui/look/dropdown.h"
#include "ui/look/labels.h"
#include "ui/scripted_boxes.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace kelmarin {
namespace {

using test::FakeTeamHost;
using test::ScriptedBoxes;
using test::ScriptedPickers;

// Cells are matched to these headings by position. A row may end early, but a gap in the middle
// has to be held open: Cem's row carries three empty cells for Password, VPN client and VPN
// address to reach RDP server.
const QStringList HEADER = {"Consultant",       "SID",      "Client",    "User",    "Password",
                            "VPN client",       "VPN address", "RDP server", "RDP user", "RDP password"};

// Three consultants: Ayla with a password, VPN columns, a five-letter SID without client or
// user and a SID outside the folder; Burak with only such SIDs; Cem with a password only in
// the RDP columns.
const std::vector<QStringList> TEAM = {
    HEADER,
    {"Ayla", "PRD", "100", "ayla", "Init-Pass1", "Cisco AnyConnect", "vpn.acme.example"},
    {"Ayla", "s4dev"},
    {"Ayla", "XYZ", "100", "ayla"},
    {"Burak", "ZZZ", "200", "burak"},
    {"Burak", "QQQ", "200", "burak"},
    {"Cem", "PRD", "300", "cem", {}, {}, {}, "jump.acme.example", "cem", "Rdp-Pass1"},
};

// The dialog may delete itself when it closes, so it is held in a QPointer that turns null then;
// tests read that as "closed". TearDown deletes a dialog that is still open while the host, boxes
// and pickers it uses are alive.
struct TeamDialogTest : test::DialogTest {
  void SetUp() override {
    DialogTest::SetUp();
    dir = QDir(test::temp_dir());
  }
  // The worker has to end before the drain, or a report could arrive after it, and the drain comes
  // before the delete, so that no report runs against a dialog that is gone. A report may itself
  // close the dialog; deleting the null pointer then does nothing.
  void TearDown() override {
    if (dialog) {
      dialog->wait_for_worker();
      host.drain();
      delete dialog.data();
    }
    DialogTest::TearDown();
  }

  // The default is the one folder for which the host has connections. A test that opens several
  // dialogs deletes each before the next, since only the last is kept here and cleaned up.
  TeamPackageDialog* open(const std::optional<QString>& folder = QStringLiteral("Customers / ACME")) {
    dialog = new TeamPackageDialog(master, host, folder);
    dialog->open();
    return dialog;
  }
  // Gives the path with native separators, the form in which tests compare it with the text of the
  // entry. Two workbooks in one test need different names, or the second replaces the first.
  QString workbook(const std::vector<QStringList>& rows, const QString& name = QStringLiteral("team.xlsx")) {
    const QString path = QDir::toNativeSeparators(dir.filePath(name));
    test::write_team_workbook(path, rows);
    return path;
  }
  // Picks the workbook with Browse.
  void choose(const QString& path) {
    // The answer goes in first because the picker is asked inside browse_xlsx() and takes an empty
    // queue as cancelled.
    pickers.answers.push_back(path);
    dialog->browse_xlsx();
  }
  // Lets the worker finish and runs its reports.
  void finish() {
    // Once the worker has ended, all its reports are in the queue and one drain runs them all. A
    // dialog closed by the last report is deleted later, so flush_deletes() is needed before a
    // test can see `dialog` turn null.
    dialog->wait_for_worker();
    host.drain();
    flush_deletes();
  }
  QString preview_text() const { return dialog->box->toPlainText(); }

  FakeTeamHost host;
  ScriptedBoxes boxes;
  ScriptedPickers pickers;
  platform::fake::FakeShell shell;
  QDir dir;
  QPointer<TeamPackageDialog> dialog;
};

TEST_F(TeamDialogTest, PreviewOfTheFixtureWorkbook) {
  open();
  choose(workbook(TEAM));
  EXPECT_EQ(preview_text(), QString::fromUtf8(test::read_file(test::fixtures_dir() + "/ui_team/team_preview.txt")));
  EXPECT_EQ(host.planned, QStringList{"Customers / ACME"});
  // Six data rows, the heading not counted, become three plans, one for each consultant.
  EXPECT_EQ(dialog->rows.size(), 6u);
  ASSERT_EQ(dialog->plans.size(), 3u);
  // Burak comes second, and both his SIDs, ZZZ and QQQ, are outside the folder. His plan stays in
  // the list without entries, so the preview can still name his warnings.
  EXPECT_TRUE(dialog->plans[1].second.entries.empty());

  // Picking another folder previews again; there every SID is outside the folder.
  dialog->folder->menu->pick(QStringLiteral("Internal"));
  EXPECT_EQ(host.planned.last(), "Internal");
  // The host has no connections for Internal, so even PRD and s4dev are warned about: six rows,
  // six warnings.
  EXPECT_EQ(preview_text().count(QStringLiteral("is not in this project folder")), 6);
}

// The dash stands in the menu as a value and reaches the host as a label without connections.
// Planning therefore still runs and warns for all six rows, and Create packages finds nothing to
// write.
TEST_F(TeamDialogTest, WithoutFoldersTheDropDownHoldsADashAndEverySidIsWarned) {
  host.labels.clear();
  open(std::nullopt);
  EXPECT_EQ(dialog->folder->menu->values(), QStringList{"-"});
  EXPECT_EQ(dialog->folder->get(), "-");
  choose(workbook(TEAM));
  EXPECT_EQ(preview_text().count(QStringLiteral("\u26A0 ")), 6);
  dialog->create();
  EXPECT_EQ(boxes.kinds(), QStringList{"warning"});
  EXPECT_EQ(boxes.calls[0].text, T("team_err_nothing"));
}

// The cases fix the order of choice: the given folder if it is among the labels, then the host's
// current folder if that is, then the first label. An empty given name counts as none, so the
// second case takes Customers / ACME from the host.
TEST_F(TeamDialogTest, InitialProjectFolder) {
  struct Case {
    std::optional<QString> given;
    std::optional<QString> current;
    QString expected;
  } cases[] = {
      {"Internal", "Customers", "Internal"},
      {QString(), "Customers / ACME", "Customers / ACME"},
      {std::nullopt, "Customers / ACME", "Customers / ACME"},
      {std::nullopt, std::nullopt, "Customers"},
      {"Gone / Folder", std::nullopt, "Customers"},
      {std::nullopt, "Other", "Customers"},
  };
  for (const Case& c : cases) {
    host.current = c.current;
    open(c.given);
    EXPECT_EQ(dialog->folder->get(), c.expected) << c.given.value_or("none").toStdString();
    // Choosing the folder previews nothing.
    EXPECT_EQ(preview_text(), T("team_preview_empty"));
    // Each case needs a newly built dialog, because the folder is chosen when it is made.
    delete dialog.data();
  }
  EXPECT_TRUE(host.planned.isEmpty());
}

TEST_F(TeamDialogTest, FocusKeysAndTheTemplateButton) {
  open();
  // Keyboard focus can be asked for only in an active window, so this has to hold before the focus
  // checks.
  ASSERT_TRUE(wait_active(dialog));
  EXPECT_EQ(QApplication::focusWidget(), dialog->folder->menu);
  EXPECT_TRUE(dialog->box->isReadOnly());
  EXPECT_TRUE(dialog->box->textInteractionFlags() & Qt::TextSelectableByKeyboard);
  EXPECT_EQ(dialog->box->accessibleName(), "Preview");
  EXPECT_TRUE(dialog->box->font().fixedPitch() || QFontInfo(dialog->box->font()).fixedPitch());

  dialog->btn_template->click();
  ASSERT_EQ(host.template_parents.size(), 1u);
  EXPECT_EQ(host.template_parents[0], dialog.data());

  // Enter in a field writes nothing; Escape closes.
  _set_entry(dialog->xlsx, workbook(TEAM));
  // With a workbook and an output folder filled in, a Return that reached Create packages would
  // write or show a box; the checks below rule out both.
  _set_entry(dialog->out, dir.filePath("out"));
  dialog->xlsx->setFocus();
  QTest::keyClick(dialog->xlsx, Qt::Key_Return);
  EXPECT_FALSE(dialog->busy());
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
  QTest::keyClick(dialog->xlsx, Qt::Key_Escape);
  // Closing by Escape deletes the dialog later, so the pending delete is run before the pointer is
  // checked.
  flush_deletes();
  EXPECT_FALSE(dialog);
}

TEST_F(TeamDialogTest, ChoosingTheWorkbookAndTheOutputFolder) {
  open();
  const QString path = workbook(TEAM);

  // A cancelled picker changes nothing.
  dialog->browse_xlsx();
  // Nothing was queued, so the picker answered as cancelled, yet the call with its title and
  // filters was recorded.
  ASSERT_EQ(pickers.calls.size(), 1u);
  EXPECT_EQ(pickers.calls[0].title, T("team_step_excel"));
  EXPECT_EQ(pickers.calls[0].filters, (std::vector<FileFilter>{{"Excel", "*.xlsx"}, {"All files", "*.*"}}));
  EXPECT_TRUE(dialog->xlsx->text().isEmpty());

  choose(path);
  EXPECT_EQ(dialog->xlsx->text(), path);
  // With the output entry still empty, choosing a workbook proposes a folder named Kelmarin beside
  // it.
  EXPECT_EQ(dialog->out->text(), QDir::toNativeSeparators(dir.filePath("Kelmarin")));

  // An output entry that holds text, blanks included, is left alone.
  for (const QString& held : {QStringLiteral("   "), QStringLiteral("D:\\Packages")}) {
    // Blanks count as held text here, although create() refuses the same three blanks as a missing
    // output folder.
    _set_entry(dialog->out, held);
    choose(path);
    EXPECT_EQ(dialog->out->text(), held);
  }

  pickers.answers.push_back(QDir::toNativeSeparators(dir.filePath("chosen")));
  dialog->browse_out();
  EXPECT_EQ(pickers.calls.back().op, "folder");
  EXPECT_EQ(pickers.calls.back().title, T("team_step_out"));
  EXPECT_EQ(dialog->out->text(), QDir::toNativeSeparators(dir.filePath("chosen")));
  // One plan from the first choice and two from the loop; the cancelled picker added none either.
  EXPECT_EQ(host.planned.size(), 3);  // the folder picker previews nothing
}

TEST_F(TeamDialogTest, ATypedWorkbookIsReadOnlyAtTheNextPreview) {
  open();
  _set_entry(dialog->xlsx, workbook(TEAM));
  // Typing a path reads nothing; the workbook is opened when a folder is picked.
  EXPECT_EQ(preview_text(), T("team_preview_empty"));
  // This folder is already selected, and picking it again still makes a preview.
  dialog->folder->menu->pick(QStringLiteral("Customers / ACME"));
  EXPECT_EQ(dialog->plans.size(), 3u);

  // An emptied entry keeps the last preview.
  _set_entry(dialog->xlsx, QStringLiteral("  "));
  dialog->folder->menu->pick(QStringLiteral("Internal"));
  EXPECT_EQ(dialog->plans.size(), 3u);
  // The blank entry stops the preview before the host is asked, so the count stays at one and the
  // plans are still those of Customers / ACME.
  EXPECT_EQ(host.planned.size(), 1);
}

TEST_F(TeamDialogTest, WorkbooksThatGiveErrorsEmptyThePlans) {
  open();
  choose(workbook(TEAM));
  ASSERT_FALSE(dialog->plans.empty());

  choose(QDir::toNativeSeparators(dir.filePath("missing.xlsx")));
  // An empty reason leaves just the fixed start of the message, so the check does not depend on
  // the wording of the read error.
  EXPECT_TRUE(preview_text().startsWith(T("team_err_read", {{"e", ""}}))) << preview_text().toStdString();
  // The rows and plans of the good workbook must go too, or Create packages would write from a
  // file that is no longer chosen.
  EXPECT_TRUE(dialog->plans.empty());
  EXPECT_TRUE(dialog->rows.empty());

  choose(workbook({{"Name", "Client"}, {"Ayla", "100"}}, "columns.xlsx"));
  EXPECT_EQ(preview_text(), T("team_err_columns", {{"c", "SID"}}));
  // Ayla's row has no SID and does not count as a row: the workbook is readable but gives nothing
  // to plan.
  choose(workbook({{"Consultant", "SID"}, {"Ayla"}}, "norows.xlsx"));
  EXPECT_EQ(preview_text(), T("team_preview_none"));
  dialog->create();
  EXPECT_EQ(boxes.calls.back().text, T("team_err_nothing"));
}

// Each refusal keeps the dialog open with every input as it was.
TEST_F(TeamDialogTest, CreateRefusesInOrder) {
  // TEAM[0] is the heading, so TEAM[6] is Cem's row. Its only password is in the RDP columns,
  // which shows that this one alone already calls for a passphrase; `plain` holds no password at
  // all.
  const QString rdp_only = workbook({HEADER, TEAM[6]}, "rdp.xlsx");
  const QString plain = workbook({HEADER, {"Burak", "PRD", "200", "burak"}}, "plain.xlsx");
  // Each case has one thing wrong, so the single box must belong to it. The lengths sit at the
  // limit: "12345" is refused as too short, while "Secret" with six characters passes that check
  // and fails only against "secret" in the repeat entry.
  struct Case {
    const char* name;
    QString xlsx, out, pw1, pw2;
    bool crypto;
    QString kind, text;
  } cases[] = {
      {"nothing to create", QString(), "out", "secret1", "secret1", true, "warning", T("team_err_nothing")},
      {"RDP passwords need a passphrase", rdp_only, "out", "", "", true, "warning", T("err_pass_short")},
      {"five characters", rdp_only, "out", "12345", "12345", true, "warning", T("err_pass_short")},
      {"repeat differs in case", rdp_only, "out", "Secret", "secret", true, "warning", T("err_pass_mismatch")},
      {"a passphrase without the cipher", plain, "out", "secret1", "secret1", false, "error", T("tip_no_crypto")},
      {"blank output folder", rdp_only, "   ", "secret1", "secret1", true, "warning", T("team_err_out")},
  };
  for (const Case& c : cases) {
    open();
    // The lambda refers to the loop's case, which is sound because the dialog is deleted before
    // the loop moves on.
    dialog->has_crypto = [&c] { return c.crypto; };
    // Filled without a preview, so create() has to read the workbook itself to get as far as the
    // passphrase checks.
    _set_entry(dialog->xlsx, c.xlsx);
    _set_entry(dialog->out, c.out);
    _set_entry(dialog->pw1, c.pw1);
    _set_entry(dialog->pw2, c.pw2);
    boxes.calls.clear();
    dialog->create();
    EXPECT_FALSE(dialog->busy()) << c.name;
    ASSERT_EQ(boxes.calls.size(), 1u) << c.name;
    EXPECT_EQ(boxes.calls[0].kind, c.kind) << c.name;
    EXPECT_EQ(boxes.calls[0].text, c.text) << c.name;
    EXPECT_EQ(boxes.calls[0].parent, dialog.data()) << c.name;
    EXPECT_EQ(dialog->xlsx->text(), c.xlsx) << c.name;
    EXPECT_EQ(dialog->out->text(), c.out) << c.name;
    EXPECT_EQ(dialog->pw1->text(), c.pw1) << c.name;
    EXPECT_EQ(dialog->pw2->text(), c.pw2) << c.name;
    EXPECT_FALSE(dialog->closing()) << c.name;
    delete dialog.data();
  }
  EXPECT_TRUE(host.statuses.isEmpty());
}

TEST_F(TeamDialogTest, WritesOneLockedPackagePerConsultant) {
  open();
  choose(workbook(TEAM));
  const QString out = QDir::toNativeSeparators(dir.filePath("deep/er/packages"));
  // The blanks around the path must be trimmed: the status, the folder that is opened and the
  // files all use `out` without them. None of the three nested folders exists yet.
  _set_entry(dialog->out, QStringLiteral("  ") + out + QStringLiteral(" "));
  _set_entry(dialog->pw1, "team-secret");
  _set_entry(dialog->pw2, "team-secret");
  // Yes to the final question, which opens the output folder through the shell.
  boxes.answers.push_back(true);
  dialog->create();
  EXPECT_TRUE(dialog->busy());
  EXPECT_FALSE(dialog->btn_create->isEnabled());
  EXPECT_FALSE(dialog->btn_close->isEnabled());
  EXPECT_FALSE(dialog->folder->menu->isEnabled());
  // The total is 2 and not 3, since Burak has no entries and gets no package.
  EXPECT_EQ(dialog->progress->text(), T("team_progress", {{"i", "0"}, {"n", "2"}}));
  // Escape waits while the packages are made.
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog->closing());
  finish();

  EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"Ayla.kelmarin", "Cem.kelmarin"}));
  EXPECT_EQ(host.statuses, QStringList{T("st_team_done", {{"n", "2"}, {"p", out}})});
  EXPECT_EQ(boxes.kinds(), QStringList{"ask"});
  EXPECT_EQ(boxes.calls[0].text, T("team_done_ask", {{"n", "2"}}));
  EXPECT_EQ(shell.calls, (QVector<platform::fake::FakeShell::Call>{{"path", out}}));
  EXPECT_FALSE(dialog);

  const ExportDocument ayla = read_export(QDir(out).filePath("Ayla.kelmarin"));
  EXPECT_EQ(ayla.title, QStringLiteral("Customers / ACME \u2013 Ayla"));
  // PRD and s4dev, which finds S4DEV in spite of its case; XYZ is left out.
  ASSERT_EQ(ayla.connections.size(), 2u);
  EXPECT_EQ(ayla.connections[0].sid, "PRD");
  EXPECT_EQ(ayla.connections[0].logins[0].user, "AYLA");
  // The password is not in the readable part of the package. The login there is only marked as
  // initial, and the password is found after unlocking, under the index of its connection and of
  // its login.
  EXPECT_TRUE(ayla.connections[0].logins[0].password.isEmpty());
  EXPECT_TRUE(ayla.connections[0].logins[0].initial);
  const auto secrets = unlock_secrets(ayla.secrets, "team-secret");
  EXPECT_EQ(secrets["0"]["logins"]["0"], "Init-Pass1");

  const ExportDocument cem = read_export(QDir(out).filePath("Cem.kelmarin"));
  ASSERT_EQ(cem.connections.size(), 1u);
  ASSERT_EQ(cem.connections[0].links.size(), 1u);
  EXPECT_EQ(cem.connections[0].links[0].url, "jump.acme.example");
  // Cem's password belongs to the RDP link, so it is kept under "links" and not under "logins".
  EXPECT_EQ(unlock_secrets(cem.secrets, "team-secret")["0"]["links"]["0"], "Rdp-Pass1");
}

TEST_F(TeamDialogTest, NoPasswordsAndTextOnlyInTheRepeatEntryWritePlainPackages) {
  open();
  choose(workbook({HEADER, {"Burak", "PRD", "200", "burak"}, {"Burak", "QAS", "200", "burak"}}));
  // With no password in the workbook and the first entry empty, no passphrase is wanted and the
  // repeat entry is not compared.
  _set_entry(dialog->pw2, "only-here");
  dialog->create();
  finish();
  const ExportDocument doc = read_export(QDir(dir.filePath("Kelmarin")).filePath("Burak.kelmarin"));
  EXPECT_TRUE(doc.secrets.is_null());
  ASSERT_EQ(doc.connections.size(), 2u);
  EXPECT_EQ(doc.connections[1].folder, "ACME / QA");
  // No: the folder stays closed, the dialog closes all the same.
  EXPECT_EQ(boxes.kinds(), QStringList{"ask"});
  EXPECT_TRUE(shell.calls.isEmpty());
  EXPECT_FALSE(dialog);
}

TEST_F(TeamDialogTest, AFailedWriteKeepsThePackagesBeforeIt) {
  std::vector<QStringList> rows = {HEADER};
  for (const char* c : {"Ana", "Ben", "Cai", "Dev", "Eda"}) rows.push_back({c, "PRD", "100", c});
  open();
  choose(workbook(rows));
  const QDir out(dir.filePath("Kelmarin"));
  // A folder where the third package should go: its file cannot take that name.
  ASSERT_TRUE(out.mkpath("Cai.kelmarin"));
  dialog->create();
  finish();

  // The filter leaves out the folder Cai.kelmarin. Dev and Eda are missing as well, so the run
  // stops at the first failure and does not skip past it.
  EXPECT_EQ(out.entryList(QDir::Files), (QStringList{"Ana.kelmarin", "Ben.kelmarin"}));
  ASSERT_EQ(boxes.kinds(), QStringList{"error"});
  EXPECT_TRUE(boxes.calls[0].text.startsWith(T("team_err_write", {{"c", "Cai"}, {"e", ""}})))
      << boxes.calls[0].text.toStdString();
  EXPECT_TRUE(host.statuses.isEmpty());
  // The dialog stays open for another try; the assertion also protects the uses of the pointer
  // below.
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->busy());
  EXPECT_TRUE(dialog->btn_create->isEnabled());
  EXPECT_TRUE(dialog->progress->text().isEmpty());
}

TEST_F(TeamDialogTest, AnOutputFolderThatCannotBeMadeIsReported) {
  open();
  choose(workbook(TEAM));
  test::write_file(dir.filePath("file"), "x");
  // "file" is a regular file, so no folder can be made beneath it.
  _set_entry(dialog->out, QDir::toNativeSeparators(dir.filePath("file/sub")));
  // TEAM holds passwords; without a passphrase create() would refuse before the worker tried the
  // folder.
  _set_entry(dialog->pw1, "team-secret");
  _set_entry(dialog->pw2, "team-secret");
  dialog->create();
  finish();
  ASSERT_EQ(boxes.kinds(), QStringList{"error"});
  // The failure comes before the first package, so this message names no consultant, unlike the
  // one for a failed write.
  EXPECT_TRUE(boxes.calls[0].text.startsWith(T("err_export", {{"e", ""}})));
  EXPECT_TRUE(host.statuses.isEmpty());
  EXPECT_TRUE(dialog);
}

// Names that give one file where letter case does not count (as on Windows) each get a
// file of their own, and every file holds its own consultant's logins.
TEST_F(TeamDialogTest, ClashingNamesKeepEveryConsultantsPackage) {
  std::vector<QStringList> rows = {HEADER};
  int n = 0;
  // Users are numbered u1 to u6 by row, so the login inside a file tells which consultant it was
  // written for.
  for (const char* c : {"Ali", "ALI", "A/B", "A:B", "x.", "x"}) rows.push_back({c, "PRD", "100", QString("u%1").arg(++n)});
  open();
  choose(workbook(rows));
  dialog->create();
  finish();
  const QDir out(dir.filePath("Kelmarin"));
  // The first of a clashing pair keeps the plain name and the second gets " (2)". "A/B" and "A:B"
  // both turn into A_B, and "x." loses its dot and meets "x". Users appear in upper case, so u1 is
  // read back as U1.
  const std::pair<const char*, const char*> expected[] = {
      {"Ali.kelmarin", "U1"}, {"ALI (2).kelmarin", "U2"}, {"A_B.kelmarin", "U3"},
      {"A_B (2).kelmarin", "U4"}, {"x.kelmarin", "U5"}, {"x (2).kelmarin", "U6"},
  };
  // Six files for six consultants: a package that had overwritten another would lower this count.
  EXPECT_EQ(out.entryList(QDir::Files).size(), 6);
  // On Windows (and under Wine) the clash is real: the folder finds a file by any case.
  EXPECT_EQ(QFileInfo::exists(out.filePath("ali.kelmarin")), platform::is_windows());
  for (const auto& [file, user] : expected) {
    const ExportDocument doc = read_export(out.filePath(file));
    ASSERT_EQ(doc.connections.size(), 1u) << file;
    EXPECT_EQ(doc.connections[0].logins[0].user, user) << file;
  }
  EXPECT_EQ(host.statuses, QStringList{T("st_team_done", {{"n", "6"}, {"p", QDir::toNativeSeparators(out.path())}})});
}

}  // namespace
}  // namespace kelmarin
