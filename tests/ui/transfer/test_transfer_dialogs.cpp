// The passphrase prompt and rule, the export dialog and the import dialog, driven by clicks
// and keys: what each answers, what it proposes, what keeps it open and its first focus.
#include "app/constants.h"
#include "data/records.h"
#include "transfer/package_file.h"
#include "ui/look/labels.h"
#include "transfer/package_lock.h"
#include "ui/dialogs/dialog_test.h"
#include "ui/scripted_boxes.h"
#include "test_support.h"
#include "ui/transfer/export_dialog.h"
#include "ui/transfer/import_dialog.h"
#include "ui/transfer/passphrase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <functional>

using namespace kelmarin;

// This stands in the global namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which searches the namespace QString is declared in. Moved into the unnamed namespace
// below, it would not be found, and failed comparisons would not print the text this way.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using test::DialogTest;

// Queues act for the first turn of the event loop. A modal ask() returns only once it is answered,
// so this has to be called before ask(), and act must end the dialog itself or the test hangs.
template <class D>
void once_open(D* d, std::function<void(D*)> act) {
  QPointer<D> p(d);
  QTimer::singleShot(0, [p, act] {
    // The timer does not belong to the dialog, so it can fire after the dialog is gone; the
    // QPointer is null by then and act is skipped.
    if (p) act(p);
  });
}

// Returns null when no child has that name. The prompt test relies on this to prove that the skip
// button is absent, while callers that click need the button to exist.
PushButton* btn(QWidget* d, const char* name) { return d->findChild<PushButton*>(name); }

// ---- passphrase ----

TEST(PassphraseRule, LengthInCharactersCaseAndBlanks) {
  // This code point lies outside the Basic Multilingual Plane, so QString holds it as a surrogate
  // pair and size() counts it twice. A rule built on size() would accept five of them as ten.
  const QString emoji = QString::fromUtf8("\U0001F511");
  const struct {
    QString first, second;
    // Holds the key of the message to show, not the message itself; nullopt means that the pair is
    // accepted.
    std::optional<QString> problem;
  } cases[] = {
      {"abcde", "abcde", "err_pass_short"},
      {"abcde", "", "err_pass_short"},  // the length is told first, whatever the repetition
      {"abcdef", "abcdef", std::nullopt},
      {"abcdef", "abcdeF", "err_pass_mismatch"},
      {"abcdef ", "abcdef", "err_pass_mismatch"},  // a blank counts and must be repeated
      {"      ", "      ", std::nullopt},
      {emoji.repeated(5), emoji.repeated(5), "err_pass_short"},  // 10 UTF-16 units, 5 characters
      {emoji.repeated(6), emoji.repeated(6), std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(passphrase_problem(c.first, c.second), c.problem) << c.first.toStdString() << "|" << c.second.toStdString();
  EXPECT_EQ(passphrase_length(emoji.repeated(5)), 5);
}

TEST_F(DialogTest, PassphrasePromptAnswers) {
  const struct {
    const char* what;
    bool allow_skip;
    std::function<void(PassphraseDialog*)> act;
    // Two empty outcomes are kept apart: nullopt means the prompt was given up, while an empty
    // string means the user chose to go on without a passphrase.
    std::optional<QString> answer;
  } cases[] = {
      {"typed and Enter, blanks kept", true,
       [](PassphraseDialog* d) {
         EXPECT_EQ(d->focusWidget(), d->entry);
         QTest::keyClicks(d->entry, " secret ");
         QTest::keyClick(d->entry, Qt::Key_Return);
       },
       " secret "},
      {"OK clicked", false,
       [](PassphraseDialog* d) {
         QTest::keyClicks(d->entry, "abc");
         QTest::mouseClick(btn(d, "btn_ok"), Qt::LeftButton);
       },
       "abc"},
      {"Enter and OK on an empty field stay, then Escape", false,
       [](PassphraseDialog* d) {
         QTest::keyClick(d->entry, Qt::Key_Return);
         QTest::mouseClick(btn(d, "btn_ok"), Qt::LeftButton);
         // This is asserted between the two attempts and the Escape, while the prompt is still up.
         // The nullopt at the end would look the same if one of the attempts had already closed
         // it.
         EXPECT_FALSE(d->closing());
         QTest::keyClick(d, Qt::Key_Escape);
       },
       std::nullopt},
      {"cancel", true, [](PassphraseDialog* d) { QTest::mouseClick(btn(d, "btn_cancel"), Qt::LeftButton); },
       std::nullopt},
      {"close box", true, [](PassphraseDialog* d) { d->close(); }, std::nullopt},
      {"skip", true, [](PassphraseDialog* d) { QTest::mouseClick(btn(d, "btn_skip_pw"), Qt::LeftButton); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* d = new PassphraseDialog(master, "Import", "Enter the passphrase:", c.allow_skip);
    EXPECT_EQ(btn(d, "btn_skip_pw") != nullptr, c.allow_skip);
    once_open<PassphraseDialog>(d, c.act);
    const std::optional<QString> got = d->ask();
    // Compared before the values, so that a missing answer is reported here and neither optional
    // is dereferenced while empty below.
    EXPECT_EQ(got.has_value(), c.answer.has_value());
    if (got && c.answer) {
      EXPECT_EQ(*got, *c.answer);
    }
  }
  // An error shown before asking is there when the prompt opens.
  auto* d = new PassphraseDialog(master, "Import", "Enter:", true);
  d->show_error(T("err_pass_wrong"));
  once_open<PassphraseDialog>(d, [](PassphraseDialog* p) {
    EXPECT_EQ(p->err->text(), T("err_pass_wrong"));
    EXPECT_TRUE(p->err->isVisible());
    p->close();
  });
  EXPECT_EQ(d->ask(), std::nullopt);
}

// ---- export ----

TEST(ExportTexts, ProposedNamesSubheadingsAndStatus) {
  // The expected texts are English literals, so the language is set first and does not depend on
  // which test ran before.
  set_ui_language("en");
  const FolderPath other{NO_FOLDER};
  const struct {
    QStringList names;
    FolderPath base;
    QString file, subheading, title;
  } cases[] = {
      {{"ACME: PRD/100"}, {"Customers"}, "ACME_ PRD_100.kelmarin", "ACME: PRD/100", "Customers"},
      {{"a", "b", "c"}, {"Customers", "ACME"}, "ACME.kelmarin", "3 connections  ·  Customers / ACME",
       "Customers / ACME"},
      {{"a", "b"}, other, "Other.kelmarin", "2 connections  ·  Other", "Other"},
      {{"a", "b"}, {}, "Kelmarin.kelmarin", "2 connections  ·  All connections", ""},
  };
  for (const auto& c : cases) {
    // A single connection gives the file its own name, with the colon and the slash each turned
    // into an underscore. Several take the last folder of the base, so Customers / ACME gives
    // ACME, and an empty base falls back to Kelmarin.
    EXPECT_EQ(export_file_name(c.names, c.base), c.file);
    EXPECT_EQ(export_subheading(c.names, c.base), c.subheading);
    // For an empty base the label is empty, although the subheading says "All connections" for the
    // same base.
    EXPECT_EQ(export_base_label(c.base), c.title);
  }
  // The last argument counts the connections that use SNC; at zero the whole second sentence is
  // left out, along with its separator.
  EXPECT_EQ(exported_status(4, "name.kelmarin", 2),
            "4 connections exported: name.kelmarin  •  2 connections use SNC; SNC settings are not exported.");
  EXPECT_EQ(exported_status(4, "name.kelmarin", 0), "4 connections exported: name.kelmarin");
}

// Opens the export dialog on a request whose callbacks write into this fixture: asked gets one
// record for each time entries are built, and status gets the final report. The callbacks capture
// this, so a dialog must not call them after the test has ended. Scripted boxes and pickers answer
// in place of real windows.
struct ExportDialogTest : DialogTest {
  ExportDialog* open_dialog(bool can_lock = true) {
    ExportRequest r;
    r.names = {"ACME PRD", "ACME DEV"};
    r.base = {"Customers", "ACME"};
    r.build_entries = [this](const ExportContent& what) {
      asked.push_back(what);
      ExportEntry e;
      e.name = "ACME PRD";
      e.sid = "PRD";
      // The password is filled in only when the dialog asks for passwords, so "pw" in a written
      // package proves that the ticked box reached this callback.
      e.logins.push_back({"100", "ANNA", "EN", "auto", true, false, what.passwords ? "pw" : ""});
      return std::vector<ExportEntry>{e};
    };
    r.report = [this](const QString& s) { status = s; };
    r.can_lock = can_lock;
    auto* d = new ExportDialog(master, std::move(r));
    d->open();
    return d;
  }
  test::ScriptedBoxes boxes;
  test::ScriptedPickers pickers;
  std::vector<ExportContent> asked;
  QString status;
};

TEST_F(ExportDialogTest, PassphraseIsCheckedBeforeAnythingIsBuilt) {
  QPointer<ExportDialog> d = open_dialog();
  EXPECT_EQ(d->focusWidget(), d->cb_logins);
  EXPECT_FALSE(d->pw.first->isVisible());
  // The click is aimed 10 pixels from the left edge, at the indicator. Without a position,
  // mouseClick takes the centre of the widget, which can lie past the end of the text, where a
  // check box does not react.
  QTest::mouseClick(d->cb_pw, Qt::LeftButton, {}, QPoint(10, d->cb_pw->height() / 2));
  ASSERT_TRUE(d->cb_pw->isChecked());
  EXPECT_TRUE(d->pw.first->isVisible() && d->pw_hint->isVisible());
  QTest::keyClicks(d->pw.first, "abcde");
  QTest::keyClicks(d->pw.second, "abcde");
  QTest::mouseClick(btn(d, "btn_export"), Qt::LeftButton);
  EXPECT_EQ(boxes.kinds(), QStringList{"warning"});
  EXPECT_EQ(boxes.calls[0].text, T("err_pass_short"));
  // Fixes the order of the steps: a short passphrase stops the export before entries are built and
  // before a file name is asked for.
  EXPECT_TRUE(asked.empty() && pickers.calls.empty());
  ASSERT_TRUE(d && !d->closing());
  EXPECT_EQ(d->pw.first->text(), "abcde");
}

TEST_F(ExportDialogTest, CancelledPickerAndFailedWriteKeepTheDialog) {
  QPointer<ExportDialog> d = open_dialog();
  // The box starts ticked, so this click clears it. That gives the test a choice that differs from
  // the default and can be looked for after both failed attempts.
  QTest::mouseClick(d->cb_vpn, Qt::LeftButton, {}, QPoint(10, d->cb_vpn->height() / 2));
  d->cb_pw->setChecked(true);
  QTest::keyClicks(d->pw.first, "secret1");
  QTest::keyClicks(d->pw.second, "secret1");
  // One answer for each press: the first cancels the picker, the second names a file in a folder
  // this test does not create, so that writing fails.
  pickers.answers = {std::nullopt, test::temp_dir() + "/missing/out.kelmarin"};
  QTest::keyClick(d, Qt::Key_Return);  // Enter exports
  ASSERT_EQ(pickers.calls.size(), 1u);
  EXPECT_EQ(pickers.calls[0].suggested_name, "ACME.kelmarin");
  EXPECT_EQ(pickers.calls[0].default_suffix, "kelmarin");
  EXPECT_EQ(pickers.calls[0].filters, (std::vector<FileFilter>{{"Kelmarin", "*.kelmarin"}, {"All files", "*.*"}}));
  QTest::mouseClick(btn(d, "btn_export"), Qt::LeftButton);
  // Only one box in total after two presses, so cancelling the picker was silent and just the
  // failed write was reported.
  EXPECT_EQ(boxes.kinds(), QStringList{"error"});
  EXPECT_TRUE(boxes.calls[0].text.startsWith("Could not save the file:\n")) << boxes.calls[0].text.toStdString();
  ASSERT_TRUE(d && !d->closing());
  EXPECT_TRUE(status.isEmpty());
  // Every choice is as it was, and the entries were made anew for each press.
  EXPECT_FALSE(d->cb_vpn->isChecked());
  EXPECT_EQ(d->pw.second->text(), "secret1");
  // Two presses gave two records, so entries are built even for the press that was then cancelled
  // in the picker.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[1].passwords && asked[1].logins && !asked[1].vpn && asked[1].links);
}

TEST_F(ExportDialogTest, WritesLockedPasswordsAndReports) {
  QPointer<ExportDialog> d = open_dialog();
  d->cb_pw->setChecked(true);
  QTest::keyClicks(d->pw.first, "secret1");
  QTest::keyClicks(d->pw.second, "secret1");
  const QString path = test::temp_dir() + "/ACME.kelmarin";
  pickers.answers = {path};
  QTest::mouseClick(btn(d, "btn_export"), Qt::LeftButton);
  EXPECT_EQ(status, "1 connections exported: ACME.kelmarin");
  // The dialog may already be deleted or still be on its way out, depending on when its deletion
  // runs; both count as closed.
  EXPECT_TRUE(!d || d->closing());
  const QByteArray bytes = test::read_file(path);
  // Looks for the JSON key in the raw bytes, before parsing, so a password field left in the open
  // part of the package fails here even if the locked part is right.
  EXPECT_FALSE(bytes.contains("\"password\""));
  ExportDocument doc = parse_export(bytes);
  EXPECT_EQ(doc.title, "Customers / ACME");
  // Parsing alone leaves the passwords locked in doc.secrets. They have to be unlocked with the
  // same passphrase and merged back before the login carries one again.
  merge_secrets(doc, unlock_secrets(doc.secrets, "secret1"));
  EXPECT_EQ(doc.connections[0].logins[0].password, "pw");
}

TEST_F(ExportDialogTest, PasswordsCannotBeChosenWithoutTheLock) {
  QPointer<ExportDialog> d = open_dialog(false);
  EXPECT_FALSE(d->cb_pw->isEnabled());
  EXPECT_EQ(d->cb_pw->accessibleDescription(), T("tip_no_crypto"));
  pickers.answers = {test::temp_dir() + "/plain.kelmarin"};
  // Without the lock the export itself still goes through; only the passwords are left out of what
  // is asked for.
  QTest::mouseClick(btn(d, "btn_export"), Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].passwords);
}

// The dialog's width is fixed; a longer translation must wrap, never run past its edge.
TEST_F(ExportDialogTest, OptionTextsStayInsideTheDialogInEveryLanguage) {
  for (const char* lang : {"en", "de", "tr"}) {
    SCOPED_TRACE(lang);
    set_ui_language(lang);
    // Opened after the language is set, and anew in each round, so that the texts and the layout
    // are made for that language.
    QPointer<ExportDialog> d = open_dialog();
    d->cb_pw->setChecked(true);
    QApplication::processEvents();
    for (QCheckBox* c : {d->cb_logins, d->cb_vpn, d->cb_links, d->cb_pw}) {
      SCOPED_TRACE(c->objectName().toStdString());
      EXPECT_LE(c->mapTo(d, QPoint(c->width(), 0)).x(), d->width() - Dialog::PAD);
      QStyleOptionButton opt;
      // initFrom copies the state, the rectangle and the font metrics of the widget but not its
      // text, so the text is set separately before the style is asked for the contents area.
      opt.initFrom(c);
      opt.text = c->text();
      // The width left for text once the indicator and its spacing are taken off; comparing with
      // the full width of the box would let a slightly too long line pass.
      const int room = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c).width();
      for (const QString& line : c->text().split('\n')) EXPECT_LE(c->fontMetrics().horizontalAdvance(line), room);
      // A wrapped text needs more height. A box lower than its heightForWidth would cut off its
      // last line even though each line fits across.
      EXPECT_GE(c->height(), c->heightForWidth(c->width()));
    }
    d->destroy_window();
    flush_deletes();
  }
  // The language outlives the test, so it is put back for the tests that follow.
  set_ui_language("en");
}

// ---- import ----

TEST(ImportTexts, RowsAndSubheading) {
  set_ui_language("en");
  ExportEntry bare;
  bare.name = "Prod";
  bare.sid = "PRD";
  EXPECT_EQ(import_row_text(bare, false), "Prod   ·   PRD  ·  -  ·  0 profiles");
  ExportEntry full = bare;
  full.folder = "ACME / PRD";
  full.logins.resize(2);  // blank logins count too
  EXPECT_EQ(import_row_text(full, true), "Prod   ·   PRD  ·  ACME / PRD  ·  2 profiles  ·  already exists");

  ExportDocument doc;
  // Without secrets and without a title only the file name is left; the unlocked flag adds text
  // only when the package has secrets.
  EXPECT_EQ(import_subheading("a.kelmarin", doc, false), "a.kelmarin");
  doc.title = "ACME";
  doc.secrets = Json::object({{"v", 1}});
  EXPECT_EQ(import_subheading("a.kelmarin", doc, true), "a.kelmarin  ·  ACME  ·  passwords unlocked");
  EXPECT_EQ(import_subheading("a.kelmarin", doc, false), "a.kelmarin  ·  ACME  ·  passwords will not be imported");
  // An empty or zero value of each JSON kind counts as no secrets, so a package with such a field
  // is not described as holding passwords.
  for (const char* none : {"null", "{}", "[]", "\"\"", "false", "0"})
    EXPECT_FALSE(secrets_present(Json::parse(none))) << none;
}

TEST_F(DialogTest, ImportDialogTicksAndHandsOverTheChoices) {
  ExportDocument doc;
  for (const char* sid : {"AAA", "BBB", "CCC"}) {
    ExportEntry e;
    e.name = sid;
    e.sid = sid;
    e.spec.host = "h";
    doc.connections.push_back(e);
  }
  ImportTarget target;
  // Differs from the entry BBB on host h in case and blanks only, so the second row must still be
  // recognised as existing.
  target.known.add(spec_identity(" bbb", " H ", ""), "s1");
  target.folders = {"Dev", "Dev / Finance"};
  std::vector<int> chosen;
  QString parent, policy;
  int applied = 0;
  // Captures the locals by reference, so they have to outlive the dialog that calls it.
  target.apply = [&](const ExportDocument& d, const std::vector<int>& c, const QString& p, const QString& pol) {
    ++applied;
    EXPECT_EQ(d.connections.size(), 3u);
    chosen = c;
    parent = p;
    policy = pol;
  };
  QPointer<ImportDialog> d = new ImportDialog(master, doc, "team.kelmarin", false, std::move(target));
  d->open();
  EXPECT_EQ(d->focusWidget(), d->list);
  const QModelIndex second = d->model->index(1);
  EXPECT_TRUE(second.data(Qt::AccessibleTextRole).toString().endsWith("already exists"));
  // Each row holds its 20 px check box with room above and below it.
  EXPECT_GE(d->list->visualRect(second).height(), 20 + 4);
  // Two folders and an empty first choice, which is the one selected at the start.
  EXPECT_EQ(d->parent_box->count(), 3);
  EXPECT_EQ(d->parent_box->currentText(), "");

  // Space toggles the current row; untick all three and Import does nothing.
  for (int i = 0; i < 3; ++i) {
    d->list->setCurrentIndex(d->model->index(i));
    QTest::keyClick(d->list, Qt::Key_Space);
  }
  // One Space for each row leaves none ticked, so all three were ticked when the dialog opened,
  // including the one that already exists.
  EXPECT_TRUE(d->model->ticked().empty());
  QTest::mouseClick(btn(d, "btn_import"), Qt::LeftButton);
  EXPECT_EQ(applied, 0);
  ASSERT_TRUE(d && !d->closing());

  d->list->setCurrentIndex(d->model->index(2));
  QTest::keyClick(d->list, Qt::Key_Space);
  d->model->set_ticked(0, true);
  d->parent_box->setFocus();
  QTest::keyClicks(d->parent_box->lineEdit(), "  Team A  ");
  d->findChild<QRadioButton*>("policy_copy")->click();
  d->list->setFocus();
  QTest::keyClick(d->list, Qt::Key_Return);  // Enter imports
  EXPECT_EQ(applied, 1);
  // Row 2 was ticked before row 0, yet the positions arrive in the order of the rows.
  EXPECT_EQ(chosen, (std::vector<int>{0, 2}));
  EXPECT_EQ(parent, "Team A");
  EXPECT_EQ(policy, "copy");
  EXPECT_TRUE(!d || d->closing());
}

}  // namespace
