// The own-connection editor on a real main window and list: what Save stores, refuses and
// shows afterwards.
#include "shell_fixture.h"

#include "app/texts.h"
#include "ui/look/labels.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/connection_list.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

namespace kelmarin::test {
namespace {

// Drives ConnectionDialog over a main window with the real list, then compares the JSON on disk,
// the window's store and the row selected in the tree. open_real has to come first: it writes the
// starting data and sets the window and list that edit and the selection helpers use. A save that
// goes through gets rid of the dialog by deferred deletion, so tests hold it in a QPointer and
// call settle before they check that it is gone. A refused save leaves the dialog open with its
// input.
struct EditorTest : ShellTest {
  // The window with the real list over a data file holding `connections` and `profiles`.
  void open_real(const Json& connections = Json::object(), const Json& profiles = Json::object(),
                 const QString& landscape = {}) {
    {
      // The block ends this store before open() runs, so the data is on disk and no second store
      // is alive on the same path when the window starts.
      ConfigStore s(path);
      s.connections() = connections;
      s.profiles() = profiles;
      if (!landscape.isEmpty()) s.set_setting("landscape_path", landscape.toStdString());
      s.save();
    }
    open();
    real = use_real_list();
    window->show();
    start();
  }
  // Without cid the dialog creates a new connection, and folder preselects the entry in its folder
  // box. A test whose dialog stays open deletes it itself.
  ConnectionDialog* edit(const std::optional<QString>& cid = std::nullopt,
                         const std::optional<QString>& folder = std::nullopt) {
    auto* d = new ConnectionDialog(*window, cid, folder);
    d->open();
    return d;
  }
  // Deferred deletes wait for an event loop, which these tests don't run; sending them for all
  // receivers makes a QPointer to a closed dialog null at once.
  void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  QString selected_row() const {
    const QModelIndexList sel = real->tree()->selectionModel()->selectedRows();
    return sel.isEmpty() ? QString() : sel.first().data(ConnectionTreeModel::RowIdRole).toString();
  }
  // Reads the parent row's display text, which for a nested folder is its last part: "Customers /
  // X" comes back as "X".
  QString selected_parent() const {
    const QModelIndexList sel = real->tree()->selectionModel()->selectedRows();
    return sel.isEmpty() ? QString() : sel.first().parent().data(Qt::DisplayRole).toString();
  }

  ConnectionList* real = nullptr;
};

TEST_F(EditorTest, ANewConnectionTypedWithKeysIsStoredWithOneLoginAndSelectedUnderItsFolder) {
  open_real();
  QPointer<ConnectionDialog> d = edit();
  advance_clock_for_testing(200);
  EXPECT_EQ(d->focusWidget(), d->e_name);
  QTest::keyClicks(d->e_name, "Test");
  // Spaces and lower case on purpose: the stored value is expected to be trimmed and upper-cased
  // to "PRD".
  QTest::keyClicks(d->e_sid, " prd ");
  QTest::keyClicks(d->e_host, "10.1.2.3");
  // The untouched instance 00 forms the last two digits of port 3200; instance 01 in the next test
  // gives 3201.
  EXPECT_EQ(d->preview->text(), "-guiparm=\"/H/10.1.2.3/S/3200\"");
  // Return in a text field has to save just as the button does.
  QTest::keyClick(d->e_host, Qt::Key_Return);
  settle();
  ASSERT_FALSE(d);
  const Json disk = on_disk();
  ASSERT_EQ(disk["connections"].size(), 1u);
  const std::string id = disk["connections"].begin().key();
  EXPECT_TRUE(QString::fromStdString(id).contains(QRegularExpression("^c-[0-9a-f]{12}$")));
  // Compares serialised text, so the order of the keys counts as well as their values, and unused
  // fields must be present as empty strings.
  EXPECT_EQ(
      disk["connections"][id].dump(),
      R"({"name":"Test","folder":"Kelmarin Connections","sid":"PRD","type":"AS","router":"","conn_string":"","host":"10.1.2.3","instance":"00"})");
  const Json& prof = disk["profiles"][id];
  EXPECT_EQ(prof["name"], "Test");
  EXPECT_EQ(prof["sid"], "PRD");
  ASSERT_EQ(prof["logins"].size(), 1u);
  EXPECT_EQ(prof["default_login"], prof["logins"][0]["id"]);
  EXPECT_EQ(prof["logins"][0]["language"], "TR");
  EXPECT_EQ(real->current_id(), QString::fromStdString(id));
  EXPECT_TRUE(selected_row().contains(QString::fromStdString(id))) << selected_row().toStdString();
  EXPECT_EQ(selected_parent(), "Kelmarin Connections");
}

TEST_F(EditorTest, EditsKeepLoginsAndASwitchToMSDropsTheInstance) {
  open_real({{"c-000000000001",
              {{"name", "Old"},
               {"folder", "A"},
               {"sid", "OLD"},
               {"type", "AS"},
               {"host", "h"},
               {"instance", "01"},
               {"extra", "x"}}}},
            {{"c-000000000001", {{"logins", {{{"id", "l-1"}}}}, {"default_login", "l-1"}, {"favorite", true}}}});
  QPointer<ConnectionDialog> d = edit("c-000000000001");
  EXPECT_EQ(d->windowTitle(), T("dlg_edit_conn"));
  EXPECT_EQ(d->preview->text(), "-guiparm=\"/H/h/S/3201\"");
  EXPECT_EQ(d->e_folder->currentText(), "A");
  d->e_name->setText("New");
  d->r_ms->click();
  // isVisibleTo asks whether the widget would show if the dialog were shown, so the check doesn't
  // depend on the dialog's own visibility.
  EXPECT_TRUE(d->f_ms->isVisibleTo(d) && !d->f_as->isVisibleTo(d));
  // The host "h" isn't carried over to the message server field, so the preview is empty and the
  // first Save is refused.
  EXPECT_TRUE(d->e_mhost->text().isEmpty());
  EXPECT_EQ(d->preview->text(), "");
  // Drops earlier boxes so that kinds() lists just those raised by the next Save.
  boxes.calls.clear();
  d->btn_save->click();
  ASSERT_EQ(boxes.kinds(), QStringList{"warning"});
  EXPECT_EQ(boxes.calls[0].text, T("err_host"));
  QTest::keyClicks(d->e_mhost, "ms");
  // Only "ms" was typed; port 3600 and group PUBLIC are filled in by the dialog.
  EXPECT_EQ(d->preview->text(), "-guiparm=\"/M/ms/S/3600/G/PUBLIC\"");
  d->btn_save->click();
  settle();
  ASSERT_FALSE(d);
  const Json disk = on_disk();
  const Json& rec = disk["connections"]["c-000000000001"];
  // The connection record is written anew from the fields for its type, so the old instance and
  // the unknown key "extra" disappear. The profile is merged instead: it takes the new name and
  // keeps its login and favorite flag.
  EXPECT_FALSE(rec.contains("instance"));
  EXPECT_FALSE(rec.contains("extra"));
  EXPECT_EQ(rec["port"], "3600");
  const Json& prof = disk["profiles"]["c-000000000001"];
  EXPECT_EQ(prof["name"], "New");
  EXPECT_EQ(prof["logins"].size(), 1u);
  EXPECT_EQ(prof["logins"][0]["id"], "l-1");
  EXPECT_EQ(prof["favorite"], true);
}

TEST_F(EditorTest, EachWrongFieldHasItsOwnMessageAndAllInputStays) {
  open_real();
  struct Case {
    std::function<void(ConnectionDialog&)> fill;
    const char* key;
  };
  // The cases also pin the order of the checks. The first two leave the host empty too, yet expect
  // the name and SID messages, so those rules are reported before the missing host.
  const Case cases[] = {
      {[](ConnectionDialog& d) { d.e_sid->setText("PRD"); }, "err_name_req"},
      {[](ConnectionDialog& d) {
         d.e_name->setText("n");
         d.e_sid->setText("P-D");
       },
       "err_sid"},
      {[](ConnectionDialog& d) {
         d.e_name->setText("n");
         d.e_sid->setText("PRD");
         // A router alone doesn't stand in for the host.
         d.e_router->setText("r");
       },
       "err_host"},
      {[](ConnectionDialog& d) {
         d.e_name->setText("n");
         d.e_sid->setText("PRD");
         d.e_host->setText("h");
         d.e_inst->setText("123");
       },
       "err_inst"},
      {[](ConnectionDialog& d) {
         d.r_ms->click();
         d.e_name->setText("n");
         d.e_sid->setText("PRD");
         d.e_mhost->setText("h");
         d.e_port->setText("x");
       },
       "err_port"},
      {[](ConnectionDialog& d) {
         d.e_name->setText("n");
         d.e_sid->setText("PRD");
         // The text is h""x. The host ends up inside the quoted -guiparm argument, where a quote
         // would end it early.
         d.e_host->setText("h\"\"x");
       },
       "err_conn_chars"},
  };
  const QByteArray before = read_file(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QPointer<ConnectionDialog> d = edit();
    c.fill(*d);
    // Taken from the dialog rather than from the literals, so the later comparison shows just what
    // the refused Save changed.
    const ConnectionFields typed = d->fields();
    boxes.calls.clear();
    d->btn_save->click();
    settle();
    // Still set after settle, so the refused Save didn't schedule the dialog for deletion.
    ASSERT_TRUE(d);
    ASSERT_EQ(boxes.kinds(), QStringList{"warning"});
    EXPECT_EQ(boxes.calls[0].text, T(c.key));
    EXPECT_EQ(boxes.calls[0].parent, d.data());
    const ConnectionFields after = d->fields();
    EXPECT_EQ(after.name + after.sid + after.host + after.instance + after.mhost + after.port + after.router,
              typed.name + typed.sid + typed.host + typed.instance + typed.mhost + typed.port + typed.router);
    delete d;
  }
  // Byte for byte the same after all the refused saves, so none of them wrote to the data file.
  EXPECT_EQ(read_file(path), before);
}

TEST_F(EditorTest, AFailedSaveStillSelectsTheConnection) {
  // With a landscape the rebuild reports success, which must not hide the failed save.
  open_real(Json::object(), Json::object(),
            test::write_landscape(dir,
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Landscape><Services>"
                                  "<Service type=\"SAPGUI\" uuid=\"s1\" name=\"Prod\" systemid=\"PRD\" "
                                  "server=\"h:3200\"/></Services></Landscape>\n"));
  QPointer<ConnectionDialog> d = edit(std::nullopt, "Customers / X");
  EXPECT_EQ(d->e_folder->currentText(), "Customers / X");
  d->e_name->setText("T");
  d->e_sid->setText("ABC");
  d->e_host->setText("h");
  // Armed only now, because open_real needs working writes to set up the data and the failure is
  // meant for the Save click.
  ops.fail(platform::fake::FaultyFileOps::Op::Write);
  d->btn_save->click();
  settle();
  EXPECT_FALSE(d);
  EXPECT_TRUE(window->status_line().error());
  // Compares the message up to its first placeholder, since the filled-in part varies.
  EXPECT_TRUE(window->status_line().text().startsWith(T("st_save_fail").section('{', 0, 0)))
      << window->status_line().text().toStdString();
  // The new record stays in the store in memory although the write failed, which is why the list
  // can still select it.
  ASSERT_EQ(window->store().connections().size(), 1u);
  EXPECT_EQ(window->store().connections().begin().value()["folder"], "Customers / X");
  EXPECT_EQ(selected_parent(), "X");
}

TEST_F(EditorTest, TheFolderListOffersTheModelsFoldersOrTheDefaultOne) {
  open_real();
  ConnectionDialog* d = edit();
  ASSERT_EQ(d->e_folder->count(), 1);
  EXPECT_EQ(d->e_folder->itemText(0), T("default_custom_folder"));
  EXPECT_EQ(d->windowTitle(), T("dlg_new_conn"));
  delete d;
  // The first window goes before open_real writes the file again and opens another; the dialog
  // that refers to it is deleted before that.
  window.reset();
  open_real({{"c-1", {{"name", "a"}, {"folder", "B / C"}, {"host", "h"}}}});
  d = edit();
  QStringList items;
  for (int i = 0; i < d->e_folder->count(); ++i) items << d->e_folder->itemText(i);
  // One connection in "B / C" yields two entries, as the parent folder "B" is offered too, and the
  // default folder is no longer listed.
  EXPECT_EQ(items, (QStringList{"B", "B / C"}));
  delete d;
}

}  // namespace
}  // namespace kelmarin::test
