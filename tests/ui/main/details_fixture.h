/*
 * The fixture writes settings, profiles and a landscape file to disk, then opens the window on
 * them, so the real list and details panel read data as they would in use. SetUp does the writing;
 * a test then calls open_details, which swaps in the real and recording parts, shows the window
 * and runs start-up. The recorders append to one shared log, and the remaining helpers find rows
 * and drive them with mouse and key events.
 */
#pragma once
// The main window with the real list and details panel on a small fixture: a landscape of
// three connections (three logins, one login, none) and an own connection, the fake vault,
// scripted boxes, and a recorder in place of Connect.
#include "data/vault.h"
#include "platform/fake/fake_credentials.h"
#include "shell_fixture.h"
#include "ui/main/connection_list.h"
#include "ui/main/details_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace kelmarin::test {

class ConnectLog : public ConnectFlow {
 public:
  ConnectLog(WindowServices& s, QStringList& log) : ConnectFlow(s), log_(log) {}
  // An absent id is logged as "-": connection s1 without a login gives "connect s1/-".
  void connect(const std::optional<QString>& cid, const std::optional<QString>& lid) override {
    log_ << "connect " + cid.value_or("-") + "/" + lid.value_or("-");
  }

 private:
  QStringList& log_;
};

class FavouriteLog : public DetailsPanel {
 public:
  FavouriteLog(WindowServices& s, QStringList& log) : DetailsPanel(s), log_(log) {}
  void toggle_favorite(const QString& cid) override { log_ << "favorite " + cid; }

 private:
  QStringList& log_;
};

// Items place a service in the tree by its serviceid, while the profiles in SetUp are keyed by the
// service's own uuid. Service s3 has no name, system id or server, which covers a connection with
// nothing to show.
inline QString details_landscape(const QString& dir) {
  const QString xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Landscape>
<Workspaces><Workspace uuid="w" name="W"><Node uuid="n" name="N">
<Item uuid="i1" serviceid="s1"/><Item uuid="i2" serviceid="s2"/><Item uuid="i3" serviceid="s3"/>
</Node></Workspace></Workspaces>
<Services>
<Service type="SAPGUI" uuid="s1" name="Prod" systemid="PRD" server="h-prd:3200"/>
<Service type="SAPGUI" uuid="s2" name="Dev" systemid="DEV" server="h-dev:3200"/>
<Service type="SAPGUI" uuid="s3" name="" systemid="" server=""/>
</Services>
</Landscape>
)";
  return write_landscape(dir, xml);
}

struct DetailsTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    ConfigStore s(path);
    s.set_setting("landscape_path", details_landscape(dir).toStdString());
    s.set_setting("hint_dismissed", true);
    s.connections() = Json::parse(R"({"c-own": {"name": "Mine", "folder": "", "host": "h-own", "sid": "OWN"}})");
    // The default login of s1 is l2, the second in its list, so code that simply takes the first
    // login gives a different answer. Service s3 has no profile at all.
    s.profiles() = Json::parse(R"({
      "s1": {"name": "Prod", "sid": "PRD", "default_login": "l2", "logins": [
        {"id": "l1", "client": "100", "user": "ALICE", "language": "EN", "remember_pw": true, "pw_mode": "auto",
         "last_connected": "01.02.2024 10:00"},
        {"id": "l2", "client": "200", "user": "MUELLER", "language": "DE", "remember_pw": false, "pw_mode": "cmdline"},
        {"id": "l3", "client": "", "user": "", "language": "", "remember_pw": false, "pw_mode": "manual"}]},
      "s2": {"name": "Dev", "logins": [{"id": "m1", "client": "300", "user": "CAROL", "language": "TR",
             "remember_pw": true, "pw_mode": "auto", "last_fail_ts": "2024-01-01T10:00:00"}]}
    })");
    s.save();
    // Only l1 gets a vault entry. Login m1 also has remember_pw set but no stored password.
    vault->put({"s1|l1@Kelmarin", "s1|l1", "alice-pw"});
  }

  // Opens the window with the real parts and Connect recorded, shown and through start-up.
  void open_details() {
    open();
    ShellParts& p = window->parts();
    use_real_list();
    std::unique_ptr<DetailsPanel> d;
    if (record_favourites) d = std::make_unique<FavouriteLog>(*window, log);
    else d = std::make_unique<DetailsPanel>(*window);
    // The pointer is taken before the move below, which hands the panel to the window's parts and
    // leaves d empty.
    panel = d.get();
    p.details = std::move(d);
    panel->build(window->panel);
    panel->set_panel_state(false);
    p.connect = std::make_unique<ConnectLog>(*window, log);
    // The part is looked up at each call, so a test may replace connect after this point and the
    // list will use the new one.
    p.list->on_connect = [this](const std::optional<QString>& cid, const std::optional<QString>& lid) {
      window->parts().connect->connect(cid, lid);
    };
    window->resize(1260, 790);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    start();
    // Whatever start-up logged is dropped, so a test sees only its own actions.
    log.clear();
  }

  ConnectionList& real() { return *window->parts().list; }
  QTreeView* tree() { return real().tree(); }
  // A row id that is not in the tree gives an invalid index, and so does its sibling; click and
  // double_click assert on that before using it.
  QModelIndex index(const QString& row_id, int column = 0) {
    const QModelIndex at = real().tree_model().index_of(row_id);
    return at.sibling(at.row(), column);
  }
  void click(const QString& row_id, int column = 0) {
    const QModelIndex at = index(row_id, column);
    ASSERT_TRUE(at.isValid()) << row_id.toStdString();
    // Scrolling comes first, because visualRect is in viewport coordinates and changes with the
    // scroll position.
    tree()->scrollTo(at);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(at).center());
  }
  void double_click(const QString& row_id, int column = 0) {
    const QModelIndex at = index(row_id, column);
    ASSERT_TRUE(at.isValid()) << row_id.toStdString();
    tree()->scrollTo(at);
    const QPoint c = tree()->visualRect(at).center();
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, c);
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, c);
  }
  // With neither a connection nor a login selected this reads "-/-".
  QString current() { return real().current_id().value_or("-") + "/" + real().current_lid().value_or("-"); }
  // Types into a field with real key events.
  void type_into(QWidget* w, const QString& text) {
    w->setFocus();
    QTest::keyClicks(w, text);
  }
  // The profile is returned by value, so call this again after a change to see the new state.
  Json stored(const char* cid) { return window->store().profiles()[cid]; }

  platform::fake::ScopedFakeCredentials vault;
  // Not owned, and null until open_details has run.
  DetailsPanel* panel = nullptr;
  // The favourite toggle is recorded, not run; tests of the marks turn this off.
  bool record_favourites = true;
};

// W and N are the workspace and node names in details_landscape. The hex escape ends at N only
// because N is no hex digit; a node name starting with A to F would be read as part of it.
inline const QString kRow = QStringLiteral("C|W\x1FN|");

}  // namespace kelmarin::test
