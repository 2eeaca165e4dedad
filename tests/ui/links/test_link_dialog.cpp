// The shortcut editor on its own: what it shows for each type, what Save hands over, and
// the checks and pickers, with scripted boxes and pickers, the fake vault and the manual
// clock.
#include "ui/links/link_dialog.h"

#include "app/texts.h"
#include "data/vault.h"
#include "platform/fake/fake_credentials.h"
#include "ui/look/kit.h"
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "ui/scripted_boxes.h"
#include "test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelmarin;

namespace {

// Drives the shortcut editor through its own widgets and reads the outcome from the save callback,
// which adds one Saved entry for each call. A test fills the fake vault or scripts the pickers
// first, then opens the editor with make(), changes fields or the type, and calls save(). The
// vault must be ready before make(), because the stored password is already in the field when
// make() returns. An empty list of saved entries is the proof that nothing was handed over.
struct Saved {
  QString cid;
  Json link;
  // Three outcomes: a text is the password to store, an empty text deletes the stored one, and no
  // value leaves the stored one alone.
  std::optional<QString> pw;
};

struct EditorTest : ::testing::Test {
  // The language is fixed because several tests compare English texts word for word.
  void SetUp() override {
    set_manual_clock_for_testing(true);
    set_ui_language("en");
    master.resize(800, 600);
    master.show();
  }
  void TearDown() override {
    // Done here, while the members that the save callback writes to still exist. The QPointer is
    // null if the dialog has already gone, and deleting null does nothing.
    delete dialog.data();
    set_manual_clock_for_testing(false);
    // One test switches to German, and the language is shared by the whole program.
    set_ui_language("en");
  }
  // Opens the editor for a new shortcut when no link is given, else for the given one. The
  // reference is good only as long as the dialog lives, and a second call makes the fixture forget
  // the first dialog.
  LinkDialog& make(const std::optional<Json>& link = std::nullopt) {
    dialog = new LinkDialog(&master, "c1", link,
                            [this](const QString& cid, const Json& l, const std::optional<QString>& pw) {
                              saved.push_back({cid, l, pw});
                            });
    dialog->open();
    // QApplication::focusWidget() reports only the focus inside the active window, so the focus
    // checks need this.
    QApplication::setActiveWindow(dialog);
    advance_clock_for_testing(200);
    return *dialog;
  }
  // Index 0 is fiori, 1 web, 2 rdp and 3 file. A real click is sent so that the dialog reacts as
  // it does for a user.
  void choose(int type) { QTest::mouseClick(dialog->type_buttons[type], Qt::LeftButton); }
  // isHidden() looks at the widget's own state, so the answer does not depend on whether its
  // parents are visible.
  bool shown(QWidget* w) { return !w->isHidden(); }
  // A closed dialog may still exist for a while before it is deleted, so both states count.
  bool closed() { return dialog.isNull() || dialog->closing(); }

  QWidget master;
  QPointer<LinkDialog> dialog;
  std::vector<Saved> saved;
  test::ScriptedBoxes boxes;
  test::ScriptedPickers pickers;
  platform::fake::ScopedFakeCredentials vault;
};

TEST_F(EditorTest, ANewShortcutIsAFioriOneWithTheFocusInTheName) {
  LinkDialog& d = make();
  EXPECT_EQ(d.windowTitle(), "New shortcut");
  EXPECT_TRUE(d.type_buttons[0]->isChecked());
  EXPECT_EQ(d.type(), "fiori");
  EXPECT_FALSE(shown(d.e_user) || shown(d.l_user) || shown(d.e_pw) || shown(d.l_pw) || shown(d.b_browse));
  EXPECT_EQ(d.hint->text(), T("link_hint_fiori"));
  EXPECT_EQ(QApplication::focusWidget(), d.e_name);
  EXPECT_TRUE(rec::text(d.link(), "id").startsWith("k-"));
  // Nothing answers Enter: the field's Return neither saves nor closes.
  QTest::keyClick(d.e_name, Qt::Key_Return);
  EXPECT_TRUE(saved.empty());
  EXPECT_FALSE(closed());
  // Esc closes without saving.
  QTest::keyClick(d.e_name, Qt::Key_Escape);
  EXPECT_TRUE(closed());
  EXPECT_TRUE(saved.empty());
}

TEST_F(EditorTest, TypesDecideLabelsRowsAndWhatIsSaved) {
  LinkDialog& d = make(Json{{"id", "k-9"}, {"name", "Portal"}, {"url", "p.example"}, {"user", " bob "}});
  EXPECT_EQ(d.windowTitle(), "Edit shortcut");
  EXPECT_TRUE(d.type_buttons[1]->isChecked());  // no type reads as web
  EXPECT_TRUE(shown(d.e_user) && shown(d.e_pw));
  QTest::keyClicks(d.e_pw, " s3cret ");
  // A type without a login hides the user and password fields but must not clear them: going back
  // to web shows both texts unchanged.
  choose(0);
  EXPECT_FALSE(shown(d.e_user));
  choose(1);
  EXPECT_EQ(d.e_user->text(), " bob ");
  EXPECT_EQ(d.e_pw->text(), " s3cret ");
  choose(2);
  EXPECT_EQ(d.l_url->text(), "Server");
  choose(3);
  EXPECT_EQ(d.l_url->text(), "Path");
  EXPECT_TRUE(shown(d.b_browse));
  choose(1);
  d.save();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].cid, "c1");
  // The whole record is compared. The user lost its blanks, from " bob " to "bob", and the type
  // that the input lacked has been written out.
  EXPECT_EQ(saved[0].link, Json::parse(R"({"id": "k-9", "name": "Portal", "url": "p.example", "user": "bob",
                                           "type": "web"})"));
  EXPECT_EQ(saved[0].pw, " s3cret ");  // blanks kept
  EXPECT_TRUE(closed());
}

TEST_F(EditorTest, FioriAndFileDropUserAndPassword) {
  // The entry is named after the client id that make() passes and the link's id, so the editor for
  // k-9 finds it.
  vault->put({"c1|link|k-9@Kelmarin", "c1|link|k-9", "stored"});
  LinkDialog& d = make(Json{{"id", "k-9"}, {"type", "rdp"}, {"name", "TS"}, {"url", " ts:3390 "}, {"user", "me"}});
  EXPECT_EQ(d.e_pw->text(), "stored");
  choose(3);
  d.save();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].link["type"], "file");
  EXPECT_EQ(saved[0].link["url"], "ts:3390");
  EXPECT_EQ(saved[0].link["user"], "");
  EXPECT_EQ(saved[0].pw, QString(""));  // deletes the stored one
}

TEST_F(EditorTest, ABlankAddressIsRefusedAndAnEmptyNameBecomesTheTypesLabel) {
  LinkDialog& d = make();
  QTest::keyClicks(d.e_url, "   ");
  // Three blanks count as an empty address, since the address is trimmed before the check.
  d.save();
  ASSERT_EQ(boxes.kinds(), QStringList{"warning"});
  EXPECT_EQ(boxes.calls[0].text, "The address cannot be empty.");
  EXPECT_EQ(boxes.calls[0].parent, &d);
  EXPECT_FALSE(closed());
  EXPECT_TRUE(saved.empty());
  // Typed behind the three blanks that are still in the field; the saved address shows that they
  // were trimmed.
  QTest::keyClicks(d.e_url, "launchpad.example");
  set_ui_language("de");
  d.save();
  ASSERT_EQ(saved.size(), 1u);
  // The type's label is taken in the language in force at saving, not the one the editor was
  // opened in.
  EXPECT_EQ(saved[0].link["name"], T("link_type_fiori").toStdString());
  EXPECT_EQ(saved[0].link["url"], "launchpad.example");
  EXPECT_EQ(saved[0].pw, QString(""));
}

TEST_F(EditorTest, AnUnknownTypeIsKeptWithNoChoiceChecked) {
  LinkDialog& d = make(Json{{"id", "k-3"}, {"type", "citrix"}, {"name", ""}, {"url", "x"}});
  for (QRadioButton* b : d.type_buttons) EXPECT_FALSE(b->isChecked());
  EXPECT_EQ(d.l_url->text(), "Address");
  EXPECT_FALSE(shown(d.e_user) || shown(d.b_browse));
  // A key that has no text comes back as the key itself, which is also how the saved name below
  // becomes link_type_citrix.
  EXPECT_EQ(d.hint->text(), "link_hint_citrix");
  d.save();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].link["type"], "citrix");
  EXPECT_EQ(saved[0].link["name"], "link_type_citrix");
}

TEST_F(EditorTest, BrowseGivesTheNativeFormAndCancelKeepsTheAddress) {
  LinkDialog& d = make(Json{{"id", "k-4"}, {"type", "file"}, {"url", "C:\\old.txt"}});
  // The answers are used in order: the first click gets no value, which is a cancel, and the
  // second gets a path.
  pickers.answers = {std::nullopt, QString("C:/Data//sub/../Report.xlsx")};
  QTest::mouseClick(d.b_browse, Qt::LeftButton);
  EXPECT_EQ(d.e_url->text(), "C:\\old.txt");
  ASSERT_EQ(pickers.calls.size(), 1u);
  EXPECT_EQ(pickers.calls[0].title, "Path");
  EXPECT_EQ(pickers.calls[0].filters, (std::vector<FileFilter>{{"All files", "*.*"}}));
  QTest::mouseClick(d.b_browse, Qt::LeftButton);
  // The doubled slash and the step through sub and back are resolved before the separators become
  // those of the system.
  EXPECT_EQ(d.e_url->text(), QDir::toNativeSeparators("C:/Data/Report.xlsx"));
}

TEST_F(EditorTest, AFailedVaultReadKeepsTheStoredPasswordUnlessTheFieldIsTouched) {
  vault->fails = [](platform::fake::CredOp op, const QString&) { return op == platform::fake::CredOp::Read; };
  LinkDialog& d = make(Json{{"id", "k-5"}, {"type", "web"}, {"url", "w.example"}});
  EXPECT_FALSE(d.read_error().isEmpty());
  EXPECT_EQ(d.e_pw->text(), "");
  d.save();
  ASSERT_EQ(saved.size(), 1u);
  // The field is empty only because the read failed. An empty text here would delete a password
  // that the user never saw.
  EXPECT_EQ(saved[0].pw, std::nullopt);

  LinkDialog& again = make(Json{{"id", "k-5"}, {"type", "web"}, {"url", "w.example"}});
  QTest::keyClicks(again.e_pw, "new");
  again.save();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1].pw, QString("new"));
}

TEST_F(EditorTest, ThePasswordReadsAsHiddenAndTheTypesAreOneGroup) {
  vault->put({"c1|link|k-6@Kelmarin", "c1|link|k-6", "Geheim-1"});
  LinkDialog& d = make(Json{{"id", "k-6"}, {"type", "web"}, {"url", "w.example"}});
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(d.e_pw);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->text(QAccessible::Value).contains("Geheim"));
  EXPECT_EQ(a->text(QAccessible::Name), "Password");
  EXPECT_TRUE(d.v_type->exclusive());
  EXPECT_EQ(d.v_type->buttons().size(), 4);
  // The arrow keys walk the choices.
  d.type_buttons[1]->setFocus();
  QTest::keyClick(d.type_buttons[1], Qt::Key_Down);
  // Down goes by the place on the screen, not by the index, and so leads from 1 to 3. The move
  // checks the button it reaches as well, which changes the type.
  EXPECT_EQ(QApplication::focusWidget(), d.type_buttons[3]);
  EXPECT_EQ(d.type(), "file");
}

}  // namespace

namespace {

TEST_F(EditorTest, Screenshots) {
  const QString out = qEnvironmentVariable("KELMARIN_SHOTS");
  if (out.isEmpty()) GTEST_SKIP() << "KELMARIN_SHOTS not set";
  const QString theme = qEnvironmentVariable("KELMARIN_SHOT_THEME", "light");
  set_appearance_mode(theme);
  // A scale of 1.25 in the light theme gives light-125, so pictures from different runs do not
  // overwrite each other.
  const QString tag = theme + "-" + QString::number(qRound(master.devicePixelRatioF() * 100));
  auto shot = [&](const char* name) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    dialog->grab().save(out + "/link-dialog-" + tag + "-" + name + ".png");
  };
  make();
  shot("new-fiori");
  // The next make() overwrites the pointer, and TearDown deletes only the dialog it holds then.
  delete dialog.data();
  vault->put({"c1|link|k-7@Kelmarin", "c1|link|k-7", "secret"});
  make(Json{
      {"id", "k-7"}, {"type", "rdp"}, {"name", "Jump host"}, {"url", "ts01.corp.example:3390"}, {"user", "CORP\\me"}});
  shot("edit-rdp");
  choose(3);
  shot("file");
}

}  // namespace
