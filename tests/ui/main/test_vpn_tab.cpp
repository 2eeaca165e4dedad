// The VPN tab in the main window with the real list: what it shows and counts as edits,
// its copies, saving into the data file and the vault, copying to the folder, opening the
// address, and the unsaved-changes question with both forms.
#include "details_fixture.h"

#include "platform/fake/fake_shell.h"
#include "ui/look/buttons.h"
#include "ui/look/dropdown.h"
#include "ui/look/tab_strip.h"
#include "ui/main/row_lookup.h"
#include "ui/main/vpn_tab.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLayout>
#include <QPlainTextEdit>

using namespace kelmarin;
using namespace kelmarin::test;
using platform::fake::CredOp;

namespace {

struct Vpn : DetailsTest {
  void SetUp() override {
    DetailsTest::SetUp();
    ConfigStore s(path);
    // Two more services that no folder lists: they belong to the pseudo folder.
    QString xml = QString::fromUtf8(read_file(details_landscape(dir)));
    xml.replace("</Services>", R"(<Service type="SAPGUI" uuid="s4" name="Loose A" systemid="LA" server="h-a:3200"/>
<Service type="SAPGUI" uuid="s5" name="Loose B" systemid="LB" server="h-b:3200"/>
</Services>)");
    write_file(dir + "/SAPUILandscape.xml", xml.toUtf8());
    s.profiles()["s2"]["vpn"] = Json::parse(
        R"({"client": "FortiClient", "url": "vpn.dev", "group": "g", "user": "bob", "notes": "a\nb", "old": 1})");
    s.save();
    vault->put({"s2|vpn@Kelmarin", "s2|vpn", "dev-vpn-pw"});
  }
  void open_vpn() {
    open_details();
    panel->tabs->set(panel->tab_vpn_name);
  }
  VpnTab& tab() { return panel->vpn(); }
  void pick(const QString& cid) {
    const int row = select_conn_row(real().rows(), cid, std::nullopt);
    ASSERT_GE(row, 0) << cid.toStdString();
    const QModelIndex at = real().tree_model().index_of(row);
    tree()->scrollTo(at);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(at).center());
  }
  QString status() { return window->status_line().text(); }
  bool status_error() { return window->status_line().error(); }
  QString secret(const QString& cid) {
    const auto c = vault->get(cid + "|vpn@Kelmarin");
    return c ? c->secret : QString("<none>");
  }
  void set_secret(const QString& cid, const QString& pw) { vault->put({cid + "|vpn@Kelmarin", cid + "|vpn", pw}); }
  void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
  // Fills every field as the user does, with real keys.
  void type_all(const QString& client, const QString& url, const QString& group, const QString& user,
                const QString& pw, const QString& notes) {
    for (auto [w, text] : std::initializer_list<std::pair<QWidget*, QString>>{
             {tab().vpn_client, client}, {tab().vpn_url, url}, {tab().vpn_group, group},
             {tab().vpn_user, user},     {tab().vpn_pw, pw}}) {
      auto* e = qobject_cast<QLineEdit*>(w);
      if (!e) e = static_cast<QComboBox*>(w)->lineEdit();
      e->clear();
      type_into(e, text);
    }
    tab().vpn_notes->clear();
    type_into(tab().vpn_notes, QString(notes).replace('\n', '\r'));  // Return keys
  }
};

}  // namespace

TEST_F(Vpn, FillsFromTheRecordAndTheVaultAndEmptiesWithoutAConnection) {
  open_vpn();
  pick("s2");
  EXPECT_EQ(tab().vpn_client->currentText(), "FortiClient");
  EXPECT_EQ(tab().vpn_url->text(), "vpn.dev");
  EXPECT_EQ(tab().vpn_group->text(), "g");
  EXPECT_EQ(tab().vpn_user->text(), "bob");
  EXPECT_EQ(tab().vpn_pw->text(), "dev-vpn-pw");
  EXPECT_EQ(tab().vpn_pw->echoMode(), QLineEdit::Password);
  EXPECT_EQ(tab().vpn_notes->toPlainText(), "a\nb");
  EXPECT_EQ(tab().vpn_notes->height(), 54);
  EXPECT_FALSE(panel->vpn_dirty());
  EXPECT_TRUE(tab().btn_vpn_save->isHidden());
  EXPECT_FALSE(tab().btn_vpn_apply->isHidden());
  EXPECT_FALSE(panel->actions->isHidden());  // Apply to folder always shows on this tab

  // The eye shows the password; another connection masks it again.
  click(tab().btn_pw_eye);
  EXPECT_EQ(tab().vpn_pw->echoMode(), QLineEdit::Normal);
  EXPECT_FALSE(panel->vpn_dirty());
  pick("s1");
  EXPECT_EQ(tab().vpn_pw->echoMode(), QLineEdit::Password);
  EXPECT_EQ(tab().vpn_client->currentText(), "");
  EXPECT_EQ(tab().vpn_pw->text(), "");

  // Ten clients, "Other" last.
  QStringList items;
  for (int i = 0; i < tab().vpn_client->count(); ++i) items << tab().vpn_client->itemText(i);
  EXPECT_EQ(items.size(), 10);
  EXPECT_EQ(items.front(), "FortiClient");
  EXPECT_EQ(items.back(), "Other");

  // No connection: the fields and the strip are off, the buttons beside them still act.
  panel->show_details(std::nullopt, std::nullopt);
  for (QWidget* w : {static_cast<QWidget*>(tab().vpn_client), static_cast<QWidget*>(tab().vpn_url),
                     static_cast<QWidget*>(tab().vpn_user), static_cast<QWidget*>(tab().vpn_group),
                     static_cast<QWidget*>(tab().vpn_pw), static_cast<QWidget*>(tab().vpn_notes),
                     static_cast<QWidget*>(tab().btn_vpn_save), static_cast<QWidget*>(tab().btn_vpn_apply)})
    EXPECT_FALSE(w->isEnabled()) << w->accessibleName().toStdString();
  click(tab().btn_user_copy);
  EXPECT_EQ(status(), "User name is empty.");
  EXPECT_TRUE(status_error());
  click(tab().btn_url_open);
  EXPECT_EQ(status(), "VPN URL is empty.");
  click(tab().btn_pw_copy);
  EXPECT_EQ(status(), "VPN password is empty.");
}

TEST_F(Vpn, NotesBoxGrowsWithItsLines) {
  open_vpn();
  pick("s1");
  const struct {
    const char* text;
    int height;
  } cases[] = {
      {"", 34},
      {"one", 34},
      {"one\ntwo", 54},
      {"1\n2\n3\n4", 94},
      {"1\n2\n3\n4\n5", 100},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20", 100},
      {"a long paragraph of notes that wraps over several lines on the screen but holds no line break at all", 34},
      {"one\n", 54},
  };
  for (const auto& c : cases) {
    tab().vpn_notes->clear();
    type_into(tab().vpn_notes, QString::fromUtf8(c.text).replace('\n', '\r'));  // Return keys
    EXPECT_EQ(tab().vpn_notes->height(), c.height) << c.text;
  }
}

TEST_F(Vpn, EditsThatCountAndThoseThatDoNot) {
  open_vpn();
  pick("s2");
  // Moving through the tab counts as nothing; the buttons beside the fields neither.
  tab().vpn_url->setFocus();
  QTest::keyClick(tab().vpn_url, Qt::Key_Tab);
  click(tab().btn_url_copy);
  click(tab().btn_pw_eye);
  EXPECT_FALSE(panel->vpn_dirty());

  // Picking the client already shown from the list counts.
  QComboBox* box = tab().vpn_client;
  box->showPopup();
  QAbstractItemView* view = box->view();
  const QModelIndex fc = view->model()->index(0, 0);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(fc).center());
  EXPECT_EQ(box->currentText(), "FortiClient");
  EXPECT_TRUE(panel->vpn_dirty());
  EXPECT_FALSE(tab().btn_vpn_save->isHidden());
  // Save stands left of Apply, 8 px apart.
  panel->bars.value("vpn")->layout()->activate();
  EXPECT_EQ(tab().btn_vpn_apply->x() - (tab().btn_vpn_save->x() + tab().btn_vpn_save->width()), 8);

  // A paste into the notes without any key counts too.
  pick("s1");
  EXPECT_FALSE(panel->vpn_dirty());
  QGuiApplication::clipboard()->setText("pasted");
  tab().vpn_notes->paste();
  EXPECT_TRUE(panel->vpn_dirty());
}

TEST_F(Vpn, CopiesPassTheRawTextAndClearTheSecretOnlyIfUnchanged) {
  open_vpn();
  pick("s2");
  QClipboard* clip = QGuiApplication::clipboard();
  tab().vpn_url->setText("  vpn.dev ");
  click(tab().btn_url_copy);
  EXPECT_EQ(clip->text(), "  vpn.dev ");
  EXPECT_EQ(status(), "URL copied to clipboard.");
  tab().vpn_user->setText("   ");
  click(tab().btn_user_copy);
  EXPECT_EQ(clip->text(), "   ");
  EXPECT_FALSE(status_error());

  click(tab().btn_pw_copy);
  EXPECT_EQ(clip->text(), "dev-vpn-pw");
  EXPECT_EQ(status(), "VPN password copied to clipboard (will be cleared in 30 s).");
  advance_clock_for_testing(29'999);
  EXPECT_EQ(clip->text(), "dev-vpn-pw");
  advance_clock_for_testing(1);
  EXPECT_EQ(clip->text(), "");

  click(tab().btn_pw_copy);
  clip->setText("something else");
  advance_clock_for_testing(30'000);
  EXPECT_EQ(clip->text(), "something else");
}

TEST_F(Vpn, SaveStoresTheWholeRecordAndThePasswordInTheVaultOnly) {
  open_vpn();
  pick("s1");
  type_all("  My Client ", " vpn.prd ", " grp ", " alice ", "  secret  ", "  first\n  second  \n");
  click(tab().btn_vpn_save);
  EXPECT_EQ(status(), "VPN details saved: Prod");
  EXPECT_FALSE(status_error());
  EXPECT_FALSE(panel->vpn_dirty());
  EXPECT_TRUE(tab().btn_vpn_save->isHidden());
  const Json vpn = on_disk()["profiles"]["s1"]["vpn"];
  EXPECT_EQ(vpn.dump(), R"({"client":"My Client","url":"vpn.prd","group":"grp","user":"alice",)"
                        R"("notes":"first\n  second"})");
  EXPECT_EQ(secret("s1"), "  secret  ");  // a password is never trimmed

  // All empty: five empty keys, the password deleted; the old record's other keys go.
  pick("s2");
  type_all("", "", "", "", "", "");
  click(tab().btn_vpn_save);
  EXPECT_EQ(on_disk()["profiles"]["s2"]["vpn"].dump(),
            R"({"client":"","url":"","group":"","user":"","notes":""})");
  EXPECT_EQ(secret("s2"), "<none>");

  // A connection without a profile gets one with a first login.
  pick("c-own");
  type_all("OpenVPN", "", "", "", "   ", "");
  click(tab().btn_vpn_save);
  EXPECT_EQ(window->store().profiles()["c-own"]["logins"].size(), 1u);
  EXPECT_EQ(secret("c-own"), "   ");

  // No VPN password ever reaches the data file.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_FALSE(bytes.contains("secret"));
  EXPECT_FALSE(bytes.contains("dev-vpn-pw"));
}

TEST_F(Vpn, PasswordsThatCouldNotBeReadOrStored) {
  open_vpn();
  // The stored password could not be read: an empty field leaves it alone, here and in
  // the folder.
  set_secret("s1", "prod-pw");
  set_secret("s3", "other-pw");
  vault->fails = [](CredOp op, const QString& t) { return op == CredOp::Read && t.startsWith("s2|vpn"); };
  pick("s2");
  EXPECT_EQ(tab().vpn_pw->text(), "");
  EXPECT_TRUE(status().startsWith("Could not read the saved password from the Windows vault"));
  vault->fails = nullptr;
  tab().vpn_url->setText("vpn.changed");
  EXPECT_TRUE(panel->save_vpn());
  EXPECT_EQ(secret("s2"), "dev-vpn-pw");
  boxes.answers = {true};
  click(tab().btn_vpn_apply);
  EXPECT_EQ(secret("s2"), "dev-vpn-pw");
  EXPECT_EQ(secret("s1"), "prod-pw");
  EXPECT_EQ(secret("s3"), "other-pw");
  EXPECT_EQ(status(), "VPN details applied to 3 connections (W / N).");
  EXPECT_EQ(rec::text(window->store().profiles()["s1"]["vpn"], "url"), "vpn.changed");

  // A password the vault refuses is told, also by a quiet save and by Apply to folder.
  pick("s1");
  tab().vpn_pw->setText("new-pw");
  vault->fails = [](CredOp op, const QString& t) { return op == CredOp::Write && t.startsWith("s1|vpn"); };
  EXPECT_TRUE(panel->save_vpn(true));
  EXPECT_TRUE(status().startsWith("VPN details saved: Prod  (could not save VPN password: ")) << status().toStdString();
  EXPECT_TRUE(status_error());
  vault->fails = [](CredOp op, const QString& t) { return op == CredOp::Write && t.startsWith("s3|vpn"); };
  boxes.answers = {true};
  click(tab().btn_vpn_apply);
  EXPECT_TRUE(status().startsWith("VPN details applied to 3 connections (W / N).  (could not save VPN password: "))
      << status().toStdString();
  EXPECT_TRUE(status_error());
  EXPECT_EQ(secret("s2"), "new-pw");  // the others went on
  vault->fails = nullptr;

  // A data file that cannot be written: its own message stays.
  ops.fail(platform::fake::FaultyFileOps::Op::Write);
  boxes.answers = {true};
  tab().vpn_url->setText("vpn.again");
  click(tab().btn_vpn_apply);
  EXPECT_TRUE(status().startsWith("Could not save kelmarin_data.json")) << status().toStdString();
  EXPECT_EQ(rec::text(window->store().profiles()["s2"]["vpn"], "url"), "vpn.changed");  // nothing copied
  ops.heal();

  // Without a credential store the typed password is said not to be kept.
  vault->is_available = false;
  EXPECT_TRUE(panel->save_vpn(true));
  EXPECT_EQ(status(), "VPN details saved: Prod  (no credential store: VPN password not saved)");
  EXPECT_TRUE(status_error());
}

TEST_F(Vpn, ApplyToFolder) {
  open_vpn();
  set_secret("s1", "prod-pw");
  set_secret("s3", "other-pw");
  pick("s2");
  boxes.answers = {false};
  click(tab().btn_vpn_apply);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text,
            "Copy these VPN details to 2 connection(s) in folder 'W / N'?\n(Existing VPN details will be overwritten.)");
  EXPECT_FALSE(window->store().profiles()["s1"].contains("vpn"));

  // Yes: the record and the password go to both others; the current one is saved first.
  boxes.answers = {true};
  tab().vpn_user->setText("  bob2 ");
  click(tab().btn_vpn_apply);
  EXPECT_EQ(status(), "VPN details applied to 3 connections (W / N).");
  const Json disk = on_disk()["profiles"];
  for (const char* id : {"s1", "s2", "s3"}) {
    EXPECT_EQ(disk[id]["vpn"].dump(),
              R"({"client":"FortiClient","url":"vpn.dev","group":"g","user":"bob2","notes":"a\nb"})")
        << id;
    EXPECT_EQ(secret(id), "dev-vpn-pw") << id;
  }
  EXPECT_EQ(disk["s3"]["logins"].size(), 1u);  // a profile made for the target

  // An empty password deletes the targets'.
  tab().vpn_pw->clear();
  boxes.answers = {true};
  click(tab().btn_vpn_apply);
  for (const char* id : {"s1", "s2", "s3"}) EXPECT_EQ(secret(id), "<none>") << id;

  // Outside every folder: the pseudo folder "Other".
  pick("s4");
  boxes.calls.clear();
  boxes.answers = {true};
  tab().vpn_url->setText("vpn.loose");
  click(tab().btn_vpn_apply);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_TRUE(boxes.calls[0].text.startsWith("Copy these VPN details to 1 connection(s) in folder 'Other'?"));
  EXPECT_EQ(status(), "VPN details applied to 2 connections (Other).");
  EXPECT_EQ(rec::text(window->store().profiles()["s5"]["vpn"], "url"), "vpn.loose");

  // Alone in its folder: told, and nothing saved, not even the form.
  pick("c-own");
  tab().vpn_url->setText("vpn.alone");
  boxes.calls.clear();
  click(tab().btn_vpn_apply);
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(status(), "No other connections in folder 'Kelmarin Connections'.");
  EXPECT_TRUE(status_error());
  EXPECT_FALSE(window->store().profiles().contains("c-own"));
}

TEST_F(Vpn, OpensOnlyWebAddresses) {
  open_vpn();
  platform::fake::FakeShell shell;
  pick("s2");
  const struct {
    const char* typed;
    const char* opened;  // nullptr: nothing
    const char* status;
  } cases[] = {
      {" vpn.dev ", "https://vpn.dev", ""},
      {"http://vpn.dev/x", "http://vpn.dev/x", ""},
      {"HTTPS://Vpn.Dev", "HTTPS://Vpn.Dev", ""},
      {"   ", nullptr, "VPN URL is empty."},
      {"ftp://vpn.dev", nullptr, "Only http and https addresses can be opened."},
      {"file:///C:/Windows/System32/calc.exe", nullptr, "Only http and https addresses can be opened."},
  };
  for (const auto& c : cases) {
    shell.calls.clear();
    window->set_status("");
    tab().vpn_url->setText(c.typed);
    click(tab().btn_url_open);
    if (c.opened) {
      ASSERT_EQ(shell.calls.size(), 1) << c.typed;
      EXPECT_EQ(shell.calls[0].target, c.opened);
    } else {
      EXPECT_TRUE(shell.calls.isEmpty()) << c.typed;
      EXPECT_TRUE(status_error()) << c.typed;
    }
    EXPECT_EQ(status(), c.status) << c.typed;
  }
  EXPECT_FALSE(panel->vpn_dirty());  // opening saves nothing
}

TEST_F(Vpn, OneQuestionForBothFormsAndVpnEditsStayWithTheConnection) {
  open_vpn();
  pick("s1");  // its default login l2
  panel->tabs->set(panel->tab_login_name);
  panel->set_cred_open(true);
  type_into(panel->client_entry, "1");
  panel->tabs->set(panel->tab_vpn_name);
  type_into(tab().vpn_url, "vpn.prd");
  // Another login of the same connection asks about the logon form only and keeps the
  // VPN edits.
  boxes.answers = {false};
  panel->login_menu->menu->pick("1) 100 · ALICE · EN");
  EXPECT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(tab().vpn_url->text(), "vpn.prd");
  EXPECT_TRUE(panel->vpn_dirty());

  // Both forms dirty, another connection: one question; Yes saves both under the old pair.
  panel->tabs->set(panel->tab_login_name);
  panel->set_cred_open(true);
  panel->client_entry->clear();
  type_into(panel->client_entry, "777");
  boxes.calls.clear();
  boxes.answers = {true};
  pick("s2");
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, "There are unsaved changes for Prod. Save them?");
  EXPECT_EQ(current(), "s2/m1");
  const Json s1 = on_disk()["profiles"]["s1"];
  EXPECT_EQ(rec::text(s1["logins"][0], "client"), "777");
  EXPECT_EQ(rec::text(s1["vpn"], "url"), "vpn.prd");
  EXPECT_EQ(rec::text(on_disk()["profiles"]["s2"]["vpn"], "url"), "vpn.dev");
  EXPECT_FALSE(panel->vpn_dirty());
  EXPECT_FALSE(panel->login_dirty());
}

// Passing through the two editable boxes with Tab chooses nothing: the language box of a
// login in English and the client box of a saved client stay clean, so leaving the
// connection asks no question.
TEST_F(Vpn, TabThroughTheEditableBoxesIsNoEdit) {
  open_vpn();
  pick("s2");
  pick("s1");
  panel->tabs->set(panel->tab_login_name);
  panel->login_menu->menu->pick("1) 100 · ALICE · EN");
  panel->set_cred_open(true);
  ASSERT_EQ(panel->lang_combo->currentText(), "EN");
  QLineEdit* lang = panel->lang_combo->lineEdit();
  lang->setFocus();
  QTest::keyClick(lang, Qt::Key_Tab);
  EXPECT_FALSE(lang->hasFocus());
  EXPECT_FALSE(panel->login_dirty());

  pick("s2");
  panel->tabs->set(panel->tab_vpn_name);
  ASSERT_EQ(tab().vpn_client->currentText(), "FortiClient");
  QLineEdit* client = tab().vpn_client->lineEdit();
  client->setFocus();
  QTest::keyClick(client, Qt::Key_Tab);
  EXPECT_FALSE(client->hasFocus());
  EXPECT_FALSE(panel->vpn_dirty());
  pick("s1");
  EXPECT_TRUE(boxes.calls.empty());

  // A client typed by hand that is not in the list stays as typed and is an edit.
  pick("s2");
  panel->tabs->set(panel->tab_vpn_name);
  client->clear();
  type_into(client, "My client");
  QTest::keyClick(client, Qt::Key_Tab);
  EXPECT_EQ(tab().vpn_client->currentText(), "My client");
  EXPECT_TRUE(panel->vpn_dirty());
}
