// The Shortcuts tab on the real window, list and panel: its rows, the row popup, saving
// and deleting with the vault, and opening by type through the recording shell.
#include "details_fixture.h"

#include "platform/fake/fake_shell.h"
#include "platform/system.h"
#include "ui/dialogs/popup_menu.h"
#include "ui/look/buttons.h"
#include "ui/look/command_button.h"
#include "ui/look/labels.h"
#include "ui/look/tab_strip.h"
#include "ui/main/login_records.h"
#include "ui/main/marks.h"
#include "ui/main/popup_host.h"
#include "ui/main/shortcuts.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace kelmarin;
using namespace kelmarin::test;
using Call = platform::fake::FakeShell::Call;

namespace {

// With 43 characters this address is three longer than a row shows, so it is cut in the row but
// must appear whole in the message when opening fails.
const QString kLong = QString(43, 'u');

// SetUp only prepares the config file. A test calls open_details() itself, after any vault setup
// that must be in place first, and then show() to bring a connection on screen. The tests read the
// rows from the widgets and the data from the window's own store.
struct ShortcutsTab : DetailsTest {
  void SetUp() override {
    DetailsTest::SetUp();
    ConfigStore s(path);
    // The entries differ on purpose: k-1 is the only one with a user, k-2 has no name, and k-3 has
    // an unknown type and an empty address.
    s.profiles()["s2"]["links"] = Json::parse(R"([
      {"id": "k-1", "type": "web", "name": "Portal", "url": "portal.example", "user": "bob"},
      {"id": "k-2", "type": "fiori", "name": "", "url": "https://fiori.example/ui"},
      {"id": "k-3", "type": "gopher", "name": "Odd", "url": ""}])");
    s.profiles()["s2"]["links"].push_back(
        Json{{"id", "k-4"}, {"type", "file"}, {"name", "Long"}, {"url", kLong.toStdString()}});
    s.save();
  }
  Shortcuts& tab() { return *window->parts().shortcuts; }
  // Without a login id the connection's default login is taken. The panel gets its login back from
  // the list, so both show the same one.
  void show(const QString& cid, const std::optional<QString>& lid = std::nullopt) {
    real().set_current(cid, lid ? lid : default_lid(window->store(), cid));
    panel->show_details(cid, real().current_lid());
  }
  // Each shown row's texts: icon, name and address, for rows not yet going.
  QList<QStringList> rows() {
    QList<QStringList> out;
    // Only direct children count as rows, otherwise the labels and buttons inside a row would be
    // listed as rows of their own.
    for (QWidget* row : tab().links_box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (row->isHidden()) continue;
      QStringList texts;
      for (Label* l : row->findChildren<Label*>()) texts << l->text();
      // The empty text is a bare label placed directly in the box. findChildren() does not return
      // the widget it is called on, so that label has to be added here.
      if (auto* l = qobject_cast<Label*>(row)) texts << l->text();
      out << texts;
    }
    return out;
  }
  // Hidden rows are skipped as in rows(), so the same index means the same row in both. The index
  // must be below the number of shown rows, because value() gives a null pointer past the end.
  // Button 0 opens the shortcut, button 1 its popup.
  QList<PushButton*> buttons_of_row(int i) {
    QList<QWidget*> live;
    for (QWidget* row : tab().links_box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (!row->isHidden()) live << row;
    return live.value(i)->findChildren<PushButton*>();
  }
  // Returns a copy of the first entry with the id, or an empty object if there is none. Changing
  // the copy does not touch the store; it has to go through save_link().
  Json link(const char* id) {
    for (const Json& l : window->store().profiles()["s2"]["links"])
      if (l["id"] == id) return l;
    return Json::object();
  }
  QStringList popup_labels() {
    QStringList out;
    PopupMenu* m = window->popups().popup();
    // A missing popup becomes a readable text, so the comparison fails with a message and no null
    // pointer is used.
    if (!m) return {"(none)"};
    for (PopupRow* r : m->findChildren<PopupRow*>()) out << r->label();
    return out;
  }
  static QWidget* next_stop(QWidget* w) {
    // The focus chain is a ring, so the walk ends when it is back at the start. isVisibleTo() asks
    // whether the widget would show together with its window; widgets on a tab that is not
    // selected are passed over.
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
      if ((n->focusPolicy() & Qt::TabFocus) && n->isVisibleTo(n->window())) return n;
    return nullptr;
  }
  // Widgets given to deleteLater() go only when their deferred delete event is delivered. This
  // delivers those events at once, for all objects.
  void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  platform::fake::FakeShell shell;
};

TEST_F(ShortcutsTab, RowsShowIconNameAndShortenedAddress) {
  open_details();
  // Nothing is shown yet, so there is no connection that a new shortcut could belong to, and the
  // add button is off.
  EXPECT_EQ(rows(), (QList<QStringList>{{T("links_empty")}}));
  EXPECT_FALSE(tab().btn_link_add->enabled());
  show("s1");  // a profile without links
  EXPECT_EQ(rows(), (QList<QStringList>{{T("links_empty")}}));
  EXPECT_TRUE(tab().btn_link_add->enabled());
  show("s2");
  settle();
  const QList<QStringList> r = rows();
  ASSERT_EQ(r.size(), 4);
  EXPECT_EQ(r[0].mid(1), (QStringList{"Portal", "portal.example"}));
  // Without a name the address takes its place, so it appears twice in the row.
  EXPECT_EQ(r[1].mid(1), (QStringList{"https://fiori.example/ui", "https://fiori.example/ui"}));
  // An unknown type gets the same globe as a web address, and an empty address leaves an empty
  // label.
  EXPECT_EQ(r[2], (QStringList{glyph("globe").character, "Odd", ""}));
  // The 43 characters become the first 40 and one ellipsis character.
  EXPECT_EQ(r[3].mid(1), (QStringList{"Long", QString(40, 'u') + QChar(0x2026)}));
  EXPECT_EQ(r[0][0], glyph("globe").character);
  EXPECT_EQ(r[1][0], glyph("apps").character);
  EXPECT_EQ(r[3][0], glyph("folder").character);
  // The buttons read with the shortcut's name and follow each other row by row.
  panel->tabs->set(panel->tab_links_name);
  const QList<PushButton*> b0 = buttons_of_row(0), b1 = buttons_of_row(1);
  EXPECT_EQ(b0[0]->accessibleName(), "Open: Portal");
  EXPECT_EQ(b0[1]->accessibleName(), "More actions: Portal");
  EXPECT_EQ(next_stop(b0[0]), b0[1]);
  EXPECT_EQ(next_stop(b0[1]), b1[0]);
  // A landscape connection without a profile shows the empty text too.
  show("s3");
  settle();
  EXPECT_EQ(rows(), (QList<QStringList>{{T("links_empty")}}));
}

// The first shortcut has a user and a stored password, the second has neither, so the two popups
// differ by exactly the two copy commands.
TEST_F(ShortcutsTab, ThePopupOffersCopiesOnlyForWhatExists) {
  vault->put({"s2|link|k-1@Kelmarin", "s2|link|k-1", "portal-pw"});
  open_details();
  show("s2");
  QTest::mouseClick(buttons_of_row(0)[1], Qt::LeftButton);
  EXPECT_EQ(popup_labels(), (QStringList{"Open", "Copy user name", "Copy password", "Edit…", "Delete"}));
  EXPECT_EQ(window->popups().popup()->kind, "link");
  const QList<PopupRow*> items = window->popups().popup()->findChildren<PopupRow*>();
  QTest::mouseClick(items[2], Qt::LeftButton);
  advance_clock_for_testing(10);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "portal-pw");
  EXPECT_EQ(window->status_line().text(), "Password copied to clipboard (will be cleared in 30 s).");
  QTest::mouseClick(buttons_of_row(1)[1], Qt::LeftButton);
  EXPECT_EQ(popup_labels(), (QStringList{"Open", "Edit…", "Delete"}));
}

// The password argument has three meanings: a text is written to the vault, an empty string
// deletes the stored entry, and nullopt leaves the entry as it is.
TEST_F(ShortcutsTab, SaveReplacesOrAppendsAndKeepsThePasswordInTheVaultOnly) {
  vault->put({"s2|link|k-2@Kelmarin", "s2|link|k-2", "old"});
  open_details();
  show("s2");
  Json changed = link("k-1");
  changed["name"] = "Portal 2";
  tab().save_link("s2", changed, QString("pw-1"));
  EXPECT_EQ(window->store().profiles()["s2"]["links"][0]["name"], "Portal 2");
  EXPECT_EQ(vault->get("s2|link|k-1@Kelmarin")->secret, "pw-1");
  // The whole file is searched as text, so the password would be found in whatever field it had
  // landed.
  EXPECT_FALSE(on_disk().dump().find("pw-1") != std::string::npos);
  EXPECT_EQ(window->status_line().text(), "Shortcut saved: Portal 2");
  EXPECT_EQ(rows()[0][1], "Portal 2");

  tab().save_link("s2", link("k-2"), QString());  // an empty password deletes the stored one
  EXPECT_FALSE(vault->get("s2|link|k-2@Kelmarin"));
  vault->put({"s2|link|k-2@Kelmarin", "s2|link|k-2", "kept"});
  tab().save_link("s2", link("k-2"), std::nullopt);  // an unread one stays
  EXPECT_EQ(vault->get("s2|link|k-2@Kelmarin")->secret, "kept");

  const Json fresh{{"id", "k-9"}, {"type", "web"}, {"name", "New"}, {"url", "n.example"}, {"user", ""}};
  tab().save_link("s1", fresh, QString());  // not shown: stored, rows untouched, reported
  // The s1 profile had no list of links, so the first save has to create it. The entry is stored
  // exactly as given, with its empty user.
  EXPECT_EQ(window->store().profiles()["s1"]["links"].back(), fresh);
  EXPECT_EQ(rows().size(), 4);
  EXPECT_EQ(window->status_line().text(), "Shortcut saved: New");

  // From here on only writes to the vault fail. The shortcut itself must still be saved, and the
  // status line reports both the save and the lost password.
  vault->fails = [](platform::fake::CredOp op, const QString&) { return op == platform::fake::CredOp::Write; };
  tab().save_link("s2", fresh, QString("pw-2"));
  EXPECT_EQ(window->store().profiles()["s2"]["links"].back()["id"], "k-9");
  EXPECT_TRUE(window->status_line().text().startsWith("Shortcut saved: New  (could not save the password: "));
  EXPECT_TRUE(window->status_line().error());
}

TEST_F(ShortcutsTab, WithoutAStoreNothingTouchesTheVault) {
  // With the vault unavailable, saving with a password and saving with an empty one both succeed
  // without a single vault call, and no error is shown.
  vault->is_available = false;
  open_details();
  show("s2");
  tab().save_link("s2", link("k-1"), QString("pw"));
  EXPECT_EQ(window->status_line().text(), "Shortcut saved: Portal");
  EXPECT_FALSE(window->status_line().error());
  tab().save_link("s2", link("k-2"), QString());
  EXPECT_TRUE(vault->calls.empty());
}

TEST_F(ShortcutsTab, DeleteFromTheRowsOwnPopupRemovesEveryEntryWithTheIdAndItsPassword) {
  vault->put({"s2|link|k-1@Kelmarin", "s2|link|k-1", "pw"});
  open_details();
  // A second entry with the id k-1 makes five links. It is added before show(), so it gets a row
  // of its own.
  window->store().profiles()["s2"]["links"].push_back(Json{{"id", "k-1"}, {"type", "web"}, {"name", "Twin"}});
  show("s2");
  // Answering no must leave all five entries and the password in place.
  boxes.answers = {false};
  tab().delete_link(link("k-1"));
  EXPECT_EQ(boxes.calls.back().text, "Delete the shortcut \"Portal\"?");
  EXPECT_EQ(window->store().profiles()["s2"]["links"].size(), 5u);
  EXPECT_TRUE(vault->get("s2|link|k-1@Kelmarin"));

  boxes.answers = {true};
  // A successful delete writes nothing to the status line, so this text must still be there at the
  // end.
  window->set_status("before");
  QTest::mouseClick(buttons_of_row(0)[1], Qt::LeftButton);
  const QList<PopupRow*> items = window->popups().popup()->findChildren<PopupRow*>();
  QTest::mouseClick(items.back(), Qt::LeftButton);  // Delete, from the row that goes
  advance_clock_for_testing(10);
  settle();
  // Both entries with the id k-1 are gone: five less two leaves three.
  EXPECT_EQ(window->store().profiles()["s2"]["links"].size(), 3u);
  EXPECT_FALSE(vault->get("s2|link|k-1@Kelmarin"));
  EXPECT_EQ(on_disk()["profiles"]["s2"]["links"].size(), 3u);
  EXPECT_EQ(rows().size(), 3);
  EXPECT_EQ(window->status_line().text(), "before");
}

TEST_F(ShortcutsTab, OpeningByTypeReportsWhatHappened) {
  open_details();
  ConfigStore& store = window->store();
  store.profiles()["s2"]["links"].push_back(
      Json{{"id", "k-5"}, {"type", "file"}, {"name", "Share"}, {"url", "\\\\srv\\share"}});
  store.profiles()["s2"]["links"].push_back(Json{{"id", "k-6"}, {"type", "rdp"}, {"name", "TS"}, {"url", "ts:3390"}});
  vault->put({"s2|link|k-6@Kelmarin", "s2|link|k-6", "pw"});
  // The login is named here because its client and language end up in the Fiori address expected
  // below.
  show("s2", QString("m1"));
  tab().open_link(link("k-2"));  // Fiori with the shown login
  // The status line gives the address as saved, without the client and language that are added for
  // the shell.
  EXPECT_EQ(window->status_line().text(), "https://fiori.example/ui opened.");
  tab().open_link(link("k-1"));
  tab().open_link(link("k-5"));
  EXPECT_EQ(shell.calls, (QVector<Call>{{"address", "https://fiori.example/ui?sap-client=300&sap-language=TR"},
                                        {"address", "https://portal.example"},
                                        {"path", "\\\\srv\\share"}}));
  shell.calls.clear();
  tab().open_link(link("k-4"));
  EXPECT_EQ(window->status_line().text(), "Could not open the shortcut: " + kLong);
  EXPECT_TRUE(window->status_line().error());
  tab().open_link(link("k-3"));
  // The message for k-3, whose address is empty, ends with its type, where the one for k-4 ends
  // with the address.
  EXPECT_EQ(window->status_line().text(), "Could not open the shortcut: gopher");
  EXPECT_TRUE(shell.calls.isEmpty());
  // Double-clicking a name opens it too.
  QList<Label*> labels = tab().links_box->findChildren<Label*>();
  for (Label* l : labels)
    if (l->text() == "Portal") QTest::mouseDClick(l, Qt::LeftButton);
  // Exactly one call is expected, so a double click must not open the shortcut twice.
  EXPECT_EQ(shell.calls, (QVector<Call>{{"address", "https://portal.example"}}));
  if (!platform::is_windows()) {
    // Remote Desktop starts only on Windows; a failed start remembers no host.
    tab().open_link(link("k-6"));
    EXPECT_TRUE(window->status_line().error());
    EXPECT_EQ(store.get_setting("rdp_hosts", Json::array()), Json::array());
  }
}

TEST_F(ShortcutsTab, AddAndEditOpenTheEditorForTheShownConnection) {
  open_details();
  QStringList opened;
  // Records "s2 new" when no shortcut is passed and "s2 k-1" when an existing one is to be edited.
  tab().open_editor = [&](const QString& cid, const std::optional<Json>& l) {
    opened << cid + (l ? " " + QString::fromStdString((*l)["id"].get<std::string>()) : QString(" new"));
  };
  // This call must not reach the editor; if it did, the list compared at the end would have a
  // third entry.
  tab().add_link();  // nothing shown
  show("s2");
  emit tab().btn_link_add->clicked();
  QTest::mouseClick(buttons_of_row(0)[1], Qt::LeftButton);
  QList<PopupRow*> items = window->popups().popup()->findChildren<PopupRow*>();
  // Edit is second from the end in the long popup and in the short one, whether or not the copy
  // commands are there.
  QTest::mouseClick(items[items.size() - 2], Qt::LeftButton);
  advance_clock_for_testing(10);
  EXPECT_EQ(opened, (QStringList{"s2 new", "s2 k-1"}));
}

}  // namespace

namespace {

// Runs only when KELMARIN_SHOTS names a folder for the pictures; otherwise the test is skipped.
TEST_F(ShortcutsTab, Screenshots) {
  const QString out = qEnvironmentVariable("KELMARIN_SHOTS");
  if (out.isEmpty()) GTEST_SKIP() << "KELMARIN_SHOTS not set";
  const QString theme = qEnvironmentVariable("KELMARIN_SHOT_THEME", "light");
  {
    // The inner block ends this store's life after the save, before the window is opened on the
    // same file.
    ConfigStore s(path);
    s.set_setting("theme", theme.toStdString());
    Json& links = s.profiles()["s2"]["links"];
    links[2] = Json{{"id", "k-3"}, {"type", "rdp"}, {"name", "Jump host"}, {"url", "ts01.corp.example:3390"}};
    s.profiles()["s1"]["color"] = "red";
    s.profiles()["s2"]["favorite"] = true;
    // The folder key is W and N joined by the character 0x1F. N is no hex digit, so the escape
    // ends before it.
    s.set_setting("folder_colors", Json{{std::string("W\x1FN"), "teal"}});
    s.save();
  }
  open_details();
  // The scale goes into the file name in percent: a light window at 1.25 gives "light-125".
  const QString tag = theme + "-" + QString::number(qRound(window->devicePixelRatioF() * 100));
  auto shot = [&](QWidget* w, const char* name) {
    // Handling events can post new ones, for layout or painting, so several rounds run before the
    // picture is taken.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    w->grab().save(out + "/shortcuts-" + tag + "-" + name + ".png");
  };
  show("s2");
  panel->tabs->set(panel->tab_links_name);
  shot(window.get(), "rows-star-filled");
  show("s1");
  shot(window.get(), "empty-star-outline");
  window->parts().marks->open_color_menu(Marks::CONN, "s1", window->mapToGlobal(QPoint(400, 200)));
  advance_clock_for_testing(20);
  if (PopupMenu* m = window->popups().popup()) shot(m, "color-popup");
}

}  // namespace
