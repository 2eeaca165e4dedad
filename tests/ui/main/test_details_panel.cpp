// The details panel in the main window with the real list, driven by real key and mouse
// events: what it shows, which keys count as edits, the unsaved-changes question, saving
// with its checks and the vault, the profile actions, and the list's presses and keys.
#include "details_fixture.h"

#include "app/paths.h"
#include "ui/look/buttons.h"
#include "ui/look/command_button.h"
#include "ui/look/dropdown.h"
#include "ui/look/labels.h"
#include "ui/look/tab_strip.h"
#include "ui/main/login_records.h"
#include "ui/main/row_lookup.h"

#include <QClipboard>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleOptionButton>

using namespace kelmarin;
using namespace kelmarin::test;
using platform::fake::CredOp;

namespace {

struct Panel : DetailsTest {
  // Selects the connection's first row (its login's row when given) as a click does.
  void pick(const QString& cid, const std::optional<QString>& lid = std::nullopt) {
    const int row = select_conn_row(real().rows(), cid, lid);
    ASSERT_GE(row, 0) << cid.toStdString();
    const QModelIndex at = real().tree_model().index_of(row);
    tree()->scrollTo(at);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(at).center());
  }
  QStringList choices() { return panel->login_menu->menu->values(); }
  bool all_disabled() {
    for (QWidget* w : {static_cast<QWidget*>(panel->user_entry), static_cast<QWidget*>(panel->client_entry),
                       static_cast<QWidget*>(panel->pw_entry), static_cast<QWidget*>(panel->lang_combo),
                       static_cast<QWidget*>(panel->remember_check), static_cast<QWidget*>(panel->initial_check),
                       static_cast<QWidget*>(panel->btn_connect), static_cast<QWidget*>(panel->fav_check),
                       static_cast<QWidget*>(panel->btn_eye), static_cast<QWidget*>(panel->btn_more)})
      if (w->isEnabled()) return false;
    return !panel->cred_toggle->enabled() && !panel->login_menu->menu->isEnabled() &&
           !panel->mode_menu->menu->isEnabled();
  }
  int asks() const {
    int n = 0;
    for (const auto& c : boxes.calls) n += c.kind == "ask";
    return n;
  }
};

}  // namespace

TEST_F(Panel, EmptyLookThenAConnectionWithItsLabelsInfoAndPassword) {
  open_details();
  panel->show_details(std::nullopt, std::nullopt);
  EXPECT_EQ(panel->lbl_name->text(), "Select a connection");
  EXPECT_EQ(panel->lbl_info->text(), "");
  EXPECT_EQ(panel->login_menu->get(), "-");
  EXPECT_FALSE(panel->fav_var());
  EXPECT_TRUE(panel->custom_btns->isHidden());
  EXPECT_FALSE(panel->cred_open());
  EXPECT_EQ(panel->cred_toggle->secondary(), "not set");
  EXPECT_TRUE(all_disabled());

  pick("s1");
  EXPECT_EQ(current(), "s1/l2");
  EXPECT_EQ(panel->lbl_name->text(), "Prod");
  EXPECT_EQ(panel->lbl_info->text(), "SID: PRD\nFolder: W / N\nServer: h-prd:3200");
  EXPECT_EQ(choices(),
            QStringList({"1) 100 · ALICE · EN", "2) 200 · MUELLER · DE  \u2713", "3) --- · (no user) · --"}));
  EXPECT_EQ(panel->login_menu->get(), "2) 200 · MUELLER · DE  \u2713");
  EXPECT_EQ(panel->user_entry->text(), "MUELLER");
  EXPECT_EQ(panel->lang_combo->currentText(), "DE");
  EXPECT_EQ(panel->mode_menu->get(), "Command line (-pw)");
  EXPECT_EQ(panel->pw_entry->text(), "");  // not remembered, nothing typed in this run
  EXPECT_FALSE(panel->cred_open());
  EXPECT_EQ(panel->cred_toggle->secondary(), "200 · MUELLER · DE");
  EXPECT_TRUE(panel->user_entry->isEnabled());
  EXPECT_FALSE(panel->login_dirty());

  // Another login from the dropdown: the vault's password, masked again after the eye.
  QTest::mouseClick(panel->btn_eye, Qt::LeftButton);
  EXPECT_EQ(panel->pw_entry->echoMode(), QLineEdit::Normal);
  panel->login_menu->menu->pick("1) 100 · ALICE · EN");
  EXPECT_EQ(current(), "s1/l1");
  EXPECT_EQ(panel->pw_entry->text(), "alice-pw");
  EXPECT_EQ(panel->pw_entry->echoMode(), QLineEdit::Password);
  EXPECT_EQ(panel->pw_entry->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, panel->pw_entry),
            0x2022);
  EXPECT_TRUE(panel->remember_check->isChecked());
  EXPECT_EQ(panel->lbl_info->text(),
            "SID: PRD\nFolder: W / N\nServer: h-prd:3200\n"
            "Last connected (this profile): 01.02.2024 10:00");
  EXPECT_EQ(panel->cred_toggle->secondary(), "100 · ALICE · EN · password saved");
  // The list followed to the login's row.
  EXPECT_EQ(tree()->selectionModel()->selectedRows().first().data(ConnectionTreeModel::LoginIdRole).toString(), "l1");

  // No logins, no name, no system id, no server.
  pick("s3");
  EXPECT_EQ(panel->lbl_name->text(), "(unnamed)");
  EXPECT_EQ(panel->lbl_info->text(), "SID: -\nFolder: W / N");
  EXPECT_EQ(choices(), QStringList{"(no profile — created on save)"});
  EXPECT_EQ(panel->lang_combo->currentText(), "TR");
  EXPECT_EQ(panel->mode_menu->get(), "Automatic (fill logon window)");
  EXPECT_TRUE(panel->cred_open());
  EXPECT_TRUE(panel->custom_btns->isHidden());

  // Tab walks the form top to bottom.
  panel->user_entry->setFocus();
  for (QWidget* next : {static_cast<QWidget*>(panel->client_entry), static_cast<QWidget*>(panel->lang_combo),
                        static_cast<QWidget*>(panel->pw_entry), static_cast<QWidget*>(panel->btn_eye),
                        static_cast<QWidget*>(panel->remember_check)}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* f = QApplication::focusWidget();
    EXPECT_TRUE(f == next || (f && f->parentWidget() == next)) << next->accessibleName().toStdString();
  }

  pick("c-own");
  EXPECT_EQ(panel->lbl_info->text().split('\n').last().left(22), "Kelmarin connection: /");
  EXPECT_FALSE(panel->custom_btns->isHidden());
}

TEST_F(Panel, PasswordsFromMemoryAndWithoutAStore) {
  open_details();
  pick("s1");  // l2, not remembered
  type_into(panel->pw_entry, "typed secret");
  QTest::mouseClick(panel->btn_save, Qt::LeftButton);
  pick("s2");
  pick("s1");
  EXPECT_EQ(panel->pw_entry->text(), "typed secret");

  vault->is_available = false;
  panel->login_menu->menu->pick("1) 100 · ALICE · EN");  // remembered, but no store
  EXPECT_FALSE(panel->remember_check->isChecked());
  EXPECT_FALSE(panel->remember_check->isEnabled());
  EXPECT_EQ(panel->pw_entry->text(), "");
}

TEST_F(Panel, WhichKeysCountAsEdits) {
  open_details();
  struct Case {
    const char* name;
    std::function<void(QWidget*)> act;
    bool dirty;
  } cases[] = {
      {"Tab", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Tab); }, false},
      {"Shift+Tab", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier); }, false},
      {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, false},
      {"Return", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, false},
      {"Shift", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Shift); }, false},
      {"Control", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Control); }, false},
      {"Left", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Left); }, true},
      {"Ctrl+C", [](QWidget* w) { QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier); }, true},
      {"letter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_X); }, true},
      {"paste",
       [](QWidget* w) {
         QGuiApplication::clipboard()->setText("pasted");
         if (auto* e = qobject_cast<QLineEdit*>(w)) {
           // As the context menu's Paste does: no key at all.
           e->setFocus();
           QMetaObject::invokeMethod(e, "paste");
         }
       },
       true},
  };
  for (const Case& c : cases) {
    for (QWidget* w : {static_cast<QWidget*>(panel->client_entry), static_cast<QWidget*>(panel->pw_entry)}) {
      pick("s2");
      pick("s1");  // a fresh, clean form
      panel->clear_dirty();
      panel->show_cred_message("Enter your SAP user name.");
      w->setFocus();
      c.act(w);
      EXPECT_EQ(panel->login_dirty(), c.dirty) << c.name << " in " << w->accessibleName().toStdString();
      EXPECT_EQ(panel->btn_save->isHidden(), !c.dirty) << c.name;
      EXPECT_EQ(panel->cred_msg->isHidden(), c.dirty) << c.name;
      EXPECT_EQ(panel->actions->isHidden(), !c.dirty) << c.name;
      if (c.dirty) {
        EXPECT_EQ(panel->btn_save->face_color().value_or(""), color_of(role("accent"), is_dark())) << c.name;
      }
    }
  }
  // The language box: a pick from its list counts; the check boxes by a click.
  for (int way = 0; way < 3; ++way) {
    pick("s2");
    pick("s1");
    panel->clear_dirty();
    if (way == 0) emit panel->lang_combo->textActivated("EN");
    if (way == 1)
      QTest::mouseClick(panel->remember_check, Qt::LeftButton, {}, QPoint(8, panel->remember_check->height() / 2));
    if (way == 2) {
      panel->set_cred_open(true);
      QTest::mouseClick(panel->initial_check, Qt::LeftButton, {}, QPoint(8, panel->initial_check->height() / 2));
    }
    EXPECT_TRUE(panel->login_dirty()) << way;
  }
  // Return in a field connects the shown login; in the language box it does not.
  log.clear();
  pick("s2");
  for (QWidget* w : {static_cast<QWidget*>(panel->user_entry), static_cast<QWidget*>(panel->lang_combo)}) {
    panel->set_cred_open(true);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
  }
  EXPECT_EQ(log, QStringList{"connect -/-"});
}

TEST_F(Panel, OneQuestionPerSwitchNoDiscardsYesSavesUnderTheOldPair) {
  open_details();
  pick("s2");
  panel->set_cred_open(true);
  type_into(panel->user_entry, "X");
  ASSERT_TRUE(panel->login_dirty());
  boxes.answers = {false};
  pick("s1");
  EXPECT_EQ(asks(), 1);
  EXPECT_EQ(boxes.calls.back().text, "There are unsaved changes for Dev. Save them?");
  EXPECT_EQ(stored("s2")["logins"][0]["user"], "CAROL");
  EXPECT_FALSE(panel->login_dirty());
  EXPECT_TRUE(panel->btn_save->isHidden());

  pick("s2");
  panel->set_cred_open(true);
  type_into(panel->user_entry, "x");
  boxes.answers = {true};
  pick("s1");
  EXPECT_EQ(asks(), 2);
  EXPECT_EQ(stored("s2")["logins"][0]["user"], "CAROLX");
  EXPECT_EQ(current(), "s1/l2");
  EXPECT_EQ(panel->user_entry->text(), "MUELLER");

  // Showing the pair again asks nothing.
  panel->show_details(QString("s1"), QString("l2"));
  EXPECT_EQ(asks(), 2);
}

TEST_F(Panel, SaveNormalisesAndRefusesBadValues) {
  open_details();
  struct Case {
    const char* user;
    const char* client;
    const char* lang;
    const char* warning;  // nullptr: saved
    const char* want_user;
    const char* want_lang;
  } cases[] = {
      {"  bob\t", " 100 ", " en ", nullptr, "BOB", "EN"},
      {"bob", "", "", nullptr, "BOB", "TR"},
      {"bob", "10", "EN", "warn_client", "", ""},
      {"bob", "1000", "EN", "warn_client", "", ""},
      {"bob", "1a0", "EN", "warn_client", "", ""},
      {"bob", "\u0661\u0662\u0663", "EN", "warn_client", "", ""},  // digits, but not ASCII ones
      {"bob", "100", "E", "warn_lang", "", ""},
      {"bob", "100", "ENG", "warn_lang", "", ""},
      {"bob", "100", "E1", "warn_lang", "", ""},
      {"bob", "100", "\u00c4\u00d6", "warn_lang", "", ""},
      {"bob", "1", "X", "warn_client", "", ""},  // one warning, the first rule's
  };
  for (const Case& c : cases) {
    panel->clear_dirty();
    pick("s3");
    pick("s2");
    boxes.calls.clear();
    const Json before = window->store().profiles();
    panel->set_cred_open(true);
    panel->user_entry->setText(c.user);
    panel->client_entry->setText(c.client);
    panel->lang_combo->setCurrentText(c.lang);
    panel->mark_dirty("login");
    const bool ok = panel->save_current();
    if (c.warning) {
      EXPECT_FALSE(ok) << c.client << "/" << c.lang;
      ASSERT_EQ(boxes.calls.size(), 1u) << c.client << "/" << c.lang;
      EXPECT_EQ(boxes.calls[0].text, T(c.warning));
      EXPECT_EQ(window->store().profiles(), before);
      EXPECT_TRUE(panel->login_dirty());
      if (QString(c.warning) == "warn_client") {
        EXPECT_TRUE(panel->client_entry->hasFocus());
      }
    } else {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(boxes.calls.empty());
      EXPECT_EQ(stored("s2")["logins"][0]["user"], c.want_user);
      EXPECT_EQ(stored("s2")["logins"][0]["language"], c.want_lang);
      EXPECT_EQ(on_disk()["profiles"]["s2"]["logins"][0]["user"], c.want_user);
    }
  }
  // A first save on a connection without profile makes it, with one default login.
  pick("s3");
  panel->user_entry->setText("new");
  EXPECT_TRUE(panel->save_current());
  ASSERT_EQ(stored("s3")["logins"].size(), 1u);
  EXPECT_EQ(stored("s3")["logins"][0]["user"], "NEW");
  EXPECT_EQ(stored("s3")["default_login"], stored("s3")["logins"][0]["id"]);
}

TEST_F(Panel, VaultMatrixAndTheFailureMark) {
  open_details();
  pick("s2");  // m1: remembered, no vault entry yet, carries last_fail_ts
  const QString key = pw_key("s2", "m1");
  panel->set_cred_open(true);
  type_into(panel->pw_entry, "pw-1");
  QTest::mouseClick(panel->btn_save, Qt::LeftButton);
  EXPECT_EQ(cred_get(key), "pw-1");
  EXPECT_EQ(panel->temp_pw().value(key), "pw-1");
  EXPECT_EQ(stored("s2")["logins"][0]["remember_pw"], true);
  EXPECT_FALSE(stored("s2")["logins"][0].contains("last_fail_ts"));  // a new password
  EXPECT_EQ(window->status_line().text(), "Saved: Dev  •  300 · CAROL · TR  (password in Windows vault)");

  // The same password again keeps a mark that came meanwhile.
  stored("s2");
  window->store().profiles()["s2"]["logins"][0]["last_fail_ts"] = "2024-02-02T10:00:00";
  EXPECT_TRUE(panel->save_current());
  EXPECT_TRUE(stored("s2")["logins"][0].contains("last_fail_ts"));

  // Remember unticked: the vault entry goes, the password stays in memory only.
  panel->remember_check->setChecked(false);
  EXPECT_TRUE(panel->save_current());
  EXPECT_FALSE(vault->get(key + "@Kelmarin"));
  EXPECT_EQ(stored("s2")["logins"][0]["remember_pw"], false);
  EXPECT_EQ(panel->temp_pw().value(key), "pw-1");

  // Ticked with the field emptied: nothing in the vault nor in memory; initial flag off.
  panel->remember_check->setChecked(true);
  panel->initial_check->setChecked(true);
  panel->pw_entry->clear();
  EXPECT_TRUE(panel->save_current());
  EXPECT_EQ(stored("s2")["logins"][0]["remember_pw"], false);
  EXPECT_FALSE(panel->temp_pw().contains(key));
  EXPECT_EQ(stored("s2")["logins"][0]["initial_pw"], false);
  EXPECT_FALSE(stored("s2")["logins"][0].contains("last_fail_ts"));

  // A failing vault write: the warning, saved unremembered, the password kept in memory.
  vault->fails = [](CredOp op, const QString&) { return op == CredOp::Write; };
  panel->remember_check->setChecked(true);
  panel->pw_entry->setText("pw-2");
  boxes.calls.clear();
  EXPECT_TRUE(panel->save_current());
  ASSERT_EQ(boxes.kinds(), QStringList{"warning"});
  EXPECT_TRUE(boxes.calls[0].text.startsWith("Could not store the password in the Windows vault:"));
  EXPECT_EQ(stored("s2")["logins"][0]["remember_pw"], false);
  EXPECT_EQ(panel->temp_pw().value(key), "pw-2");
}

TEST_F(Panel, ATypedPasswordReachesOnlyTheVault) {
  open_details();
  pick("s1");
  panel->login_menu->menu->pick("1) 100 · ALICE · EN");
  const QString secret = QStringLiteral("Unik-9f3c!Passwort");
  panel->pw_entry->clear();
  type_into(panel->pw_entry, secret);
  QTest::mouseClick(panel->btn_save, Qt::LeftButton);
  EXPECT_EQ(cred_get(pw_key("s1", "l1")), secret);
  const QByteArray data = read_file(path);
  EXPECT_FALSE(data.isEmpty());
  EXPECT_FALSE(data.contains(secret.toUtf8()));
  QFile log_file(DEBUG_LOG());
  // No log at all is fine; one that is there but cannot be read must not pass unseen.
  if (log_file.exists()) {
    ASSERT_TRUE(log_file.open(QIODevice::ReadOnly)) << log_file.errorString().toStdString();
    EXPECT_FALSE(log_file.readAll().contains(secret.toUtf8()));
  }
  EXPECT_FALSE(window->status_line().text().contains(secret));
}

TEST_F(Panel, AddSetDefaultAndDeleteProfiles) {
  open_details();
  pick("s2");
  panel->add_login();
  ASSERT_EQ(stored("s2")["logins"].size(), 2u);
  const QString added = QString::fromStdString(stored("s2")["logins"][1]["id"].get<std::string>());
  EXPECT_EQ(current(), "s2/" + added);
  EXPECT_EQ(stored("s2")["logins"][1]["language"], "TR");
  EXPECT_FALSE(stored("s2").contains("default_login") && stored("s2")["default_login"] == added.toStdString());
  EXPECT_TRUE(panel->client_entry->hasFocus());
  EXPECT_TRUE(panel->cred_open());
  EXPECT_EQ(panel->tabs->get(), panel->tab_login_name);
  EXPECT_EQ(window->status_line().text(), T("st_profile_added"));
  const int row = select_conn_row(real().rows(), "s2");
  EXPECT_TRUE(tree()->isExpanded(real().tree_model().index_of(row)));

  // Menu states: the new one is not the default.
  auto enabled = [&](const char* key) {
    for (const auto& a : panel->profile_actions())
      if (a && a->key == key) return a->enabled;
    return false;
  };
  EXPECT_TRUE(enabled("btn_profile_default"));
  EXPECT_TRUE(enabled("btn_profile_del"));
  panel->make_default_login();
  EXPECT_EQ(stored("s2")["default_login"], added.toStdString());
  EXPECT_FALSE(enabled("btn_profile_default"));
  EXPECT_EQ(window->status_line().text(), "Default profile: --- · (no user) · TR");

  // Deleting the default makes the first remaining one the default; its secrets go.
  vault->put({pw_key("s2", added) + "@Kelmarin", pw_key("s2", added), "x"});
  panel->temp_pw().insert(pw_key("s2", added), "x");
  boxes.answers = {false};
  panel->delete_login();
  EXPECT_EQ(stored("s2")["logins"].size(), 2u);
  boxes.answers = {true};
  panel->delete_login();
  ASSERT_EQ(stored("s2")["logins"].size(), 1u);
  EXPECT_EQ(stored("s2")["default_login"], "m1");
  EXPECT_FALSE(vault->get(pw_key("s2", added) + "@Kelmarin"));
  EXPECT_FALSE(panel->temp_pw().contains(pw_key("s2", added)));
  EXPECT_EQ(current(), "s2/m1");
  EXPECT_EQ(window->status_line().text(), T("st_profile_deleted"));
  // The last login stays.
  EXPECT_FALSE(enabled("btn_profile_del"));
  boxes.calls.clear();
  panel->delete_login();
  EXPECT_TRUE(boxes.calls.empty());

  // A connection without profile: the first profile is made and opened.
  pick("s3");
  panel->add_login();
  ASSERT_EQ(stored("s3")["logins"].size(), 1u);
  EXPECT_EQ(current(), "s3/" + QString::fromStdString(stored("s3")["default_login"].get<std::string>()));
}

TEST_F(Panel, LogonMethodIsStoredAtOnceAndMarksNothing) {
  open_details();
  pick("s2");
  panel->mode_menu->menu->pick("Command line (-pw)");
  EXPECT_EQ(stored("s2")["logins"][0]["pw_mode"], "cmdline");
  EXPECT_EQ(on_disk()["profiles"]["s2"]["logins"][0]["pw_mode"], "cmdline");
  EXPECT_FALSE(panel->login_dirty());
  pick("s3");
  panel->mode_menu->menu->pick("I'll enter it manually");
  EXPECT_FALSE(window->store().profiles().contains("s3"));
}

TEST_F(Panel, StripsPerTab) {
  open_details();
  pick("s2");
  EXPECT_TRUE(panel->actions->isHidden());
  type_into(panel->user_entry, "a");
  EXPECT_FALSE(panel->actions->isHidden());
  panel->tabs->set(panel->tab_links_name);
  EXPECT_TRUE(panel->bars["login"]->isHidden());
  EXPECT_FALSE(panel->bars["links"]->isHidden());
  panel->on_tab_change("no such tab");
  EXPECT_FALSE(panel->bars["login"]->isHidden());
  QTest::mouseClick(panel->btn_save, Qt::LeftButton);
  EXPECT_TRUE(panel->actions->isHidden());
}

TEST_F(Panel, PressesAndKeysOnTheList) {
  open_details();
  const QString conn = kRow + "s1", profile = kRow + "s1|L|l1", folder = "F|W";
  tree()->expand(index(conn));
  struct Case {
    QString row;
    int column;
    const char* want;  // what a double-click leads to
  } cases[] = {
      {conn, 0, "connect s1/-"}, {profile, 0, "connect s1/l1"}, {conn, 1, ""},  // the star column: no connect
  };
  for (const Case& c : cases) {
    log.clear();
    double_click(c.row, c.column);
    const QStringList connects = log.filter("connect");
    EXPECT_EQ(connects.join(","), c.want) << c.row.toStdString();
  }
  // The press in the star column of a connection row toggles the favourite and selects nothing.
  pick("s2");
  log.clear();
  click(conn, 1);
  EXPECT_EQ(log, QStringList{"favorite s1"});
  EXPECT_EQ(current(), "s2/m1");
  // On a profile row it selects as usual.
  log.clear();
  click(profile, 1);
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(current(), "s1/l1");

  // A double-click on a folder opens or closes it and connects nothing.
  log.clear();
  const bool open = tree()->isExpanded(index(folder));
  double_click(folder);
  EXPECT_NE(tree()->isExpanded(index(folder)), open);
  EXPECT_TRUE(log.filter("connect").isEmpty());

  // Return: a mapped row connects, a folder row toggles.
  tree()->setFocus();
  pick("s2");
  log.clear();
  QTest::keyClick(tree(), Qt::Key_Return);
  EXPECT_EQ(log, QStringList{"connect s2/-"});
  click(folder);
  const bool now = tree()->isExpanded(index(folder));
  QTest::keyClick(tree(), Qt::Key_Return);
  EXPECT_NE(tree()->isExpanded(index(folder)), now);
  EXPECT_EQ(log.size(), 1);

  // The search box: Return connects the shown connection; Escape clears and rebuilds;
  // Down moves the focus into the list.
  window->search->setFocus();
  QTest::keyClicks(window->search, "dev");
  QTest::keyClick(window->search, Qt::Key_Return);
  EXPECT_EQ(log.last(), "connect -/-");
  QTest::keyClick(window->search, Qt::Key_Escape);
  EXPECT_EQ(window->search->text(), "");
  QTest::keyClick(window->search, Qt::Key_Down);
  EXPECT_TRUE(tree()->hasFocus());
}

// ---- Mended behaviours ----

TEST_F(Panel, ARebuildKeepsUnsavedLogonEdits) {
  open_details();
  pick("s1");
  panel->set_cred_open(true);
  type_into(panel->user_entry, "Z");
  panel->initial_check->setChecked(true);
  // A search key, a favourite toggle or another login's save rebuild the list and show the
  // same pair again.
  real().refresh_list();
  EXPECT_EQ(panel->user_entry->text(), "MUELLERZ");
  EXPECT_TRUE(panel->initial_check->isChecked());
  EXPECT_TRUE(panel->login_dirty());
  EXPECT_TRUE(panel->cred_open());
  EXPECT_FALSE(panel->btn_save->isHidden());
  // A changed password refills the form.
  panel->refill_logon();
  EXPECT_EQ(panel->user_entry->text(), "MUELLER");
  EXPECT_FALSE(panel->login_dirty());
}

TEST_F(Panel, DeletingTheEditedLoginAsksNothingAfterwards) {
  open_details();
  pick("s1");
  panel->login_menu->menu->pick("3) --- · (no user) · --");
  type_into(panel->user_entry, "lost");
  boxes.answers = {true};
  panel->delete_login();
  EXPECT_EQ(asks(), 1);  // only the delete question
  EXPECT_FALSE(panel->login_dirty());
  EXPECT_EQ(stored("s1")["logins"].size(), 2u);
  EXPECT_EQ(stored("s1")["logins"][1]["user"], "MUELLER");  // the default login untouched
}

TEST_F(Panel, AStaleLoginIdShowsAndSavesTheDefault) {
  open_details();
  real().set_current(QString("s1"), QString("l-gone"));
  panel->show_details(QString("s1"), QString("l-gone"));
  EXPECT_EQ(current(), "s1/l2");
  EXPECT_EQ(panel->shown()->second, "l2");
  EXPECT_EQ(panel->user_entry->text(), "MUELLER");
  EXPECT_TRUE(panel->save_current(true));
  EXPECT_EQ(stored("s1")["logins"][1]["user"], "MUELLER");
  EXPECT_EQ(stored("s1")["logins"][1]["client"], "200");
}

TEST_F(Panel, AFailedVaultReadIsReportedAndNeverDeletes) {
  open_details();
  vault->fails = [](CredOp op, const QString&) { return op == CredOp::Read; };
  pick("s1");
  panel->login_menu->menu->pick("1) 100 · ALICE · EN");
  EXPECT_TRUE(window->status_line().text().startsWith("Could not read the saved password from the Windows vault:"));
  EXPECT_TRUE(window->status_line().error());
  EXPECT_EQ(panel->pw_entry->text(), "");
  EXPECT_TRUE(panel->remember_check->isChecked());
  panel->set_cred_open(true);
  type_into(panel->user_entry, "b");
  EXPECT_TRUE(panel->save_current());
  EXPECT_EQ(vault->count(CredOp::Remove), 0);
  EXPECT_EQ(vault->get("s1|l1@Kelmarin")->secret, "alice-pw");
  EXPECT_EQ(stored("s1")["logins"][0]["remember_pw"], true);
  EXPECT_EQ(stored("s1")["logins"][0]["user"], "ALICEB");
  // A typed password is a choice: it is stored.
  vault->fails = nullptr;
  panel->pw_entry->setText("new-pw");
  EXPECT_TRUE(panel->save_current());
  EXPECT_EQ(cred_get("s1|l1"), "new-pw");
}

TEST_F(Panel, ProfileMessagesOnlyAfterASuccessfulSave) {
  open_details();
  pick("s2");
  ops.fail(platform::fake::FaultyFileOps::Op::Write);
  panel->add_login();
  EXPECT_TRUE(window->status_line().text().startsWith("Could not save kelmarin_data.json"));
  panel->make_default_login();
  EXPECT_TRUE(window->status_line().text().startsWith("Could not save kelmarin_data.json"));
  boxes.answers = {true};
  panel->delete_login();
  EXPECT_TRUE(window->status_line().text().startsWith("Could not save kelmarin_data.json"));
}

TEST_F(Panel, MigrationAtStartupSavesOnlyWhenItConverts) {
  {
    ConfigStore s(path);
    s.profiles()["old"] = Json{{"user", "U"}};
    s.save();
  }
  open_details();
  EXPECT_TRUE(on_disk()["profiles"]["old"].contains("logins"));
  const QByteArray bytes = read_file(path);
  window.reset();
  open_details();
  EXPECT_EQ(read_file(path), bytes);
}

TEST_F(Panel, CallsDuringTheQuestionWaitAndTheLatestRunsAfterIt) {
  open_details();
  // Boxes whose question lets the queue pump and the timers run, as a nested loop does.
  struct NestedBoxes final : MessageBoxes {
    NestedBoxes() { set_boxes(this); }
    ~NestedBoxes() override { set_boxes(nullptr); }
    void show(QWidget*, BoxKind, const QString&) override {}
    bool ask_yes_no(QWidget*, const QString&) override {
      during();
      return false;
    }
    std::function<void()> during;
  } nested;
  pick("s2");
  panel->set_cred_open(true);
  type_into(panel->user_entry, "q");
  QStringList seen;
  nested.during = [&] {
    for (const char* cid : {"c-own", "s3"}) {
      real().set_current(QString(cid), std::nullopt);
      panel->show_details(QString(cid), std::nullopt);
      seen << panel->shown()->first;
    }
  };
  pick("s1");
  EXPECT_EQ(seen, QStringList({"s2", "s2"}));  // held while the question was open
  EXPECT_EQ(panel->shown()->first, "s3");      // the latest ran afterwards
  EXPECT_EQ(panel->lbl_name->text(), "(unnamed)");
  EXPECT_EQ(stored("s2")["logins"][0]["user"], "CAROL");
}

// Pictures of the panel for a look by eye: KELMARIN_SHOTS names the folder, KELMARIN_SHOT_THEME
// "light" or "dark", KELMARIN_SHOT_LANG the language (English by default); run once with
// QT_SCALE_FACTOR=2 for the 200 % ones.
TEST_F(Panel, Screenshots) {
  const QString out = qEnvironmentVariable("KELMARIN_SHOTS");
  if (out.isEmpty()) GTEST_SKIP() << "KELMARIN_SHOTS not set";
  const QString theme = qEnvironmentVariable("KELMARIN_SHOT_THEME", "light");
  const QString lang = qEnvironmentVariable("KELMARIN_SHOT_LANG", "en");
  {
    ConfigStore s(path);
    s.set_setting("theme", theme.toStdString());
    s.set_setting("ui_lang", lang.toStdString());
    s.save();
  }
  open_details();
  const QString tag = (lang == "en" ? QString() : lang + "-") + theme + "-" +
                      QString::number(qRound(window->devicePixelRatioF() * 100));
  auto shot = [&](const char* name) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    window->grab().save(out + "/details-" + tag + "-" + name + ".png");
  };
  panel->show_details(std::nullopt, std::nullopt);
  shot("empty");
  pick("s1");
  panel->login_menu->menu->pick("1) 100 · ALICE · EN");
  panel->set_cred_open(true);
  shot("filled");
  type_into(panel->user_entry, "X");
  shot("dirty");
  panel->set_cred_open(false);
  shot("collapsed");
}

// The longer translations of the two check boxes break into lines inside the fixed-width
// panel instead of running past its edge.
TEST_F(Panel, CheckBoxTextsStayInsideThePanelInEveryLanguage) {
  for (const char* lang : {"en", "de", "tr"}) {
    SCOPED_TRACE(lang);
    {
      ConfigStore s(path);
      s.set_setting("ui_lang", lang);
      s.save();
    }
    window.reset();
    open_details();
    pick("s1");
    panel->set_cred_open(true);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    for (QCheckBox* box : {panel->remember_check.data(), panel->initial_check.data()}) {
      QStyleOptionButton opt;
      opt.initFrom(box);
      const int room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box).width();
      const QFontMetrics fm(box->font());
      for (const QString& line : box->text().split(QLatin1Char('\n')))
        EXPECT_LE(fm.horizontalAdvance(line), room) << line.toStdString();
      const QRect in_panel(box->mapTo(window->panel, QPoint(0, 0)), box->size());
      EXPECT_LE(in_panel.right(), window->panel->width()) << box->text().toStdString();
      EXPECT_GE(box->height(), box->heightForWidth(box->width())) << box->text().toStdString();
    }
    // The own connection's buttons: each whole, inside the panel, stacked where the two do
    // not fit side by side (German).
    pick("c-own");
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    for (QWidget* b : {static_cast<QWidget*>(panel->btn_edit_conn.data()), static_cast<QWidget*>(panel->btn_del_conn.data())}) {
      const QRect in_panel(b->mapTo(window->panel, QPoint(0, 0)), b->size());
      EXPECT_GE(b->width(), b->sizeHint().width()) << lang;
      EXPECT_LE(in_panel.right(), window->panel->width()) << lang;
    }
    EXPECT_FALSE(panel->btn_edit_conn->geometry().intersects(panel->btn_del_conn->geometry()));
  }
}

TEST_F(Panel, TabWalksThePanelTopToBottomOnceAndLeavesIt) {
  {
    // Two shortcut rows, made each time the connection is shown, after the panel's own order.
    ConfigStore s(path);
    s.profiles()["c-own"] = Json::parse(R"({"name": "Mine", "links": [
        {"id": "k-1", "type": "web", "name": "Portal", "url": "https://portal"},
        {"id": "k-2", "type": "web", "name": "Wiki", "url": "https://wiki"}]})");
    s.save();
  }
  open_details();
  // The window as every start and rebuild makes it: the list card, then the panel.
  window->rebuild_ui();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  pick("c-own");
  panel->set_cred_open(true);
  panel->show_reach(false, {});  // a server that does not answer: the quick VPN button shows
  for (const QString& tab : {panel->tab_login_name, panel->tab_vpn_name, panel->tab_links_name}) {
    SCOPED_TRACE(tab.toStdString());
    panel->tabs->set(tab);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    tree()->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> seen;
    int previous_top = -1;
    for (int step = 0; step < 60; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* f = QApplication::focusWidget();
      ASSERT_TRUE(f);
      if (!window->panel->isAncestorOf(f)) break;  // out of the panel again
      ASSERT_EQ(std::count(seen.begin(), seen.end(), f), 0)
          << "focus came back to " << f->metaObject()->className() << " " << f->accessibleName().toStdString();
      seen.push_back(f);
      const int top = f->mapTo(window->panel, QPoint(0, 0)).y();
      EXPECT_GE(top, previous_top - 2) << "step " << step << " " << f->metaObject()->className();
      previous_top = top;
    }
    EXPECT_FALSE(window->panel->isAncestorOf(QApplication::focusWidget()));
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen[0], panel->fav_check.data());
    EXPECT_EQ(seen[1], panel->btn_quick_vpn.data());
    EXPECT_EQ(seen[2], panel->tabs->tab_button(panel->tab_login_name));
    EXPECT_NE(std::find(seen.begin(), seen.end(), panel->btn_connect.data()), seen.end());
    EXPECT_EQ(seen[seen.size() - 2], panel->btn_edit_conn.data());
    EXPECT_EQ(seen.back(), panel->btn_del_conn.data());
    if (tab == panel->tab_links_name) {
      // Both rows' open and more buttons, between the VPN fields and Connect.
      const auto at_connect = std::find(seen.begin(), seen.end(), panel->btn_connect.data());
      EXPECT_EQ(std::count_if(seen.begin(), at_connect,
                              [](QWidget* w) { return w->accessibleName().contains(QStringLiteral(": Portal")) ||
                                                      w->accessibleName().contains(QStringLiteral(": Wiki")); }),
                4);
    }
  }
}
