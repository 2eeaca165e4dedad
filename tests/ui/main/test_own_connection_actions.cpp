// The own-connection commands on the real window and list: the folder a new connection is
// preset to, and deletion with every password kept for the connection.
#include "details_fixture.h"

#include "ui/look/command_button.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/login_records.h"
#include "ui/main/own_connections.h"

#include <QApplication>
#include <QComboBox>

using namespace kelmarin;
using namespace kelmarin::test;
using platform::fake::CredOp;

namespace {

// Works on the list, the panel and the own-connection part together; deletion must leave all three
// in agreement with the store and the vault.
struct OwnActions : DetailsTest {
  // Replaces the recording part on the first call and returns the same real one afterwards. It
  // needs an existing window, so tests call it after open_details().
  OwnConnections& own() {
    // The shell fixture records new_connection; these tests want the real part.
    if (!real_own) {
      window->parts().own_connections = std::make_unique<OwnConnections>(*window);
      real_own = true;
    }
    return *window->parts().own_connections;
  }
  // Sets the list's current login and shows the same pair in the panel, because a command may
  // start from either.
  void make_current(const QString& cid) {
    real().set_current(cid, default_lid(window->store(), cid));
    panel->show_details(cid, real().current_lid());
  }
  // The folder field of the editor that new_connection opened; closes the editor.
  QString preset_of(const QString& cid) {
    if (cid.isEmpty()) real().set_current(std::nullopt, std::nullopt);
    else make_current(cid);
    own().new_connection();
    ConnectionDialog* d = nullptr;
    // A dialog that is closing can still be among the top-level widgets, so it is passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* c = qobject_cast<ConnectionDialog*>(w); c && !c->closing()) d = c;
    // Returned as text, so a missing editor shows up as a plain mismatch in the caller's
    // comparison.
    if (!d) return "(no editor)";
    const QString text = d->e_folder->currentText();
    d->destroy_window();
    // Runs the pending deletions at once; no event loop turns between two calls, and the old
    // editor would otherwise linger into the next search.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return text;
  }
  bool real_own = false;
};

TEST_F(OwnActions, TheNewConnectionIsPresetToTheShownConnectionsFirstRealFolder) {
  // s1 sits in one nested folder, s2 in two, s3 directly in a workspace called "Other", and s4 in
  // none.
  const QString xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Landscape><Workspaces><Workspace uuid="w" name="Customers">
<Node uuid="n" name="Company X"><Item uuid="i1" serviceid="s1"/></Node>
<Node uuid="m" name="Y"><Item uuid="i2" serviceid="s2"/></Node>
<Node uuid="o" name="Z"><Item uuid="i5" serviceid="s2"/></Node>
</Workspace>
<Workspace uuid="w2" name="Other"><Item uuid="i3" serviceid="s3"/></Workspace></Workspaces>
<Services>
<Service type="SAPGUI" uuid="s1" name="Prod" systemid="PRD" server="h:3200"/>
<Service type="SAPGUI" uuid="s2" name="Dev" systemid="DEV" server="h:3200"/>
<Service type="SAPGUI" uuid="s3" name="Q" systemid="QAS" server="h:3200"/>
<Service type="SAPGUI" uuid="s4" name="Loose" systemid="LOO" server="h:3200"/>
</Services></Landscape>)";
  write_landscape(dir, xml);
  open_details();
  EXPECT_EQ(preset_of(""), T("default_custom_folder"));
  EXPECT_EQ(preset_of("s1"), "Customers / Company X");     // nested, in full
  EXPECT_EQ(preset_of("s2"), "Customers / Y");             // the first of two folders
  EXPECT_EQ(preset_of("s4"), T("default_custom_folder"));  // the pseudo folder
  EXPECT_EQ(preset_of("s3"), T("default_custom_folder"));  // a real folder labelled alike
}

TEST_F(OwnActions, EditAndDeleteLeaveLandscapeConnectionsAlone) {
  open_details();
  make_current("s1");
  // A prepared yes means that a wrongly asked question would be accepted and the deletion would
  // show; the empty call list proves that none was asked.
  boxes.answers = {true};
  own().delete_connection();
  own().edit_connection("s1");
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_TRUE(window->store().profiles().contains("s1"));
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<ConnectionDialog*>(w));
}

TEST_F(OwnActions, DeleteRemovesEveryPasswordOfTheConnectionUnderBothNames) {
  {
    ConfigStore s(path);
    s.profiles()["c-own"] = Json::parse(R"({"name": "Mine", "sid": "OWN", "default_login": "a", "logins": [
      {"id": "a", "user": "U1"}, {"id": "b", "user": "U2"}, {"id": "c", "user": "U3"}],
      "links": [{"id": "k-1", "type": "web", "url": "https://x"}]})");
    s.save();
  }
  // Four accounts under two service names make eight entries. With s1|l1, which the vault already
  // holds, that is the nine counted below; deleting c-own takes six and leaves three.
  for (const char* account : {"c-own|a", "c-own|vpn", "c-own|link|k-1", "s1|l2"}) {
    vault->put({QString(account) + "@Kelmarin", account, "pw"});
    vault->put({QString(account) + "@Druvelkamp", account, "old"});
  }
  open_details();
  make_current("c-own");
  // A password that was only typed lives in the panel, not in the vault, so deletion has to clear
  // it there as well.
  panel->temp_pw().insert("c-own|b", "typed");
  panel->temp_pw().insert("s1|l2", "kept");

  // Answering no comes first: connection, vault and current login must all be unchanged before the
  // same command runs for real.
  boxes.answers = {false};
  own().delete_connection();
  EXPECT_EQ(boxes.calls.back().text, "Delete connection 'Mine'?");
  EXPECT_TRUE(window->store().connections().contains("c-own"));
  EXPECT_EQ(vault->targets().size(), 9);
  EXPECT_EQ(current(), "c-own/a");

  boxes.answers = {true};
  // The panel's delete button runs the same command.
  emit panel->btn_del_conn->clicked();
  EXPECT_FALSE(window->store().connections().contains("c-own"));
  EXPECT_FALSE(window->store().profiles().contains("c-own"));
  EXPECT_FALSE(on_disk()["connections"].contains("c-own"));
  EXPECT_EQ(vault->targets(), (QStringList{"s1|l1@Kelmarin", "s1|l2@Druvelkamp", "s1|l2@Kelmarin"}));
  EXPECT_TRUE(vault->get("s1|l2@Kelmarin"));
  EXPECT_FALSE(panel->temp_pw().contains("c-own|b"));
  EXPECT_TRUE(panel->temp_pw().contains("s1|l2"));
  EXPECT_EQ(window->status_line().text(), "Deleted: Mine");
  // Which connection becomes current next is left open; it just may not be the deleted one.
  EXPECT_NE(real().current_id(), std::optional<QString>("c-own"));
}

TEST_F(OwnActions, AConnectionWithoutProfileStillTriesItsVpnPasswordAndAFailedSaveStaysInView) {
  // Without a profile there are no logins or links to go through, so the VPN account is the one
  // password that can still be found from the id alone.
  vault->put({"c-own|vpn@Druvelkamp", "c-own|vpn", "old"});
  open_details();
  make_current("c-own");
  // Armed after opening, so that the deletion's own save is what fails. The connection still goes
  // from memory and from the list, and the error stays in place of "Deleted: ...".
  ops.fail(platform::fake::FaultyFileOps::Op::Write);
  boxes.answers = {true};
  own().delete_connection();
  EXPECT_FALSE(window->store().connections().contains("c-own"));
  EXPECT_EQ(vault->targets(), QStringList{"s1|l1@Kelmarin"});
  EXPECT_TRUE(window->status_line().text().startsWith("Could not save kelmarin_data.json"));
  EXPECT_TRUE(window->status_line().error());
  EXPECT_FALSE(real().model().find("c-own"));
}

}  // namespace
