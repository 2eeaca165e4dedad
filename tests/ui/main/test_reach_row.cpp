// The reachability row in the main window with the real list: real probes of a listening
// server and a closed port on this machine, settled checks on the window's manual clock,
// result ages on a virtual clock, the quick button's two forms, and a probe that ends
// after its window is gone.
#include "details_fixture.h"
#include "shots.h"

#include "net/reach.h"
#include "platform/fake/fake_clock.h"
#include "ui/look/buttons.h"
#include "ui/look/labels.h"
#include "ui/look/tab_strip.h"
#include "ui/look/theme.h"
#include "ui/main/reach_cache.h"
#include "ui/main/reach_row.h"
#include "ui/main/row_lookup.h"
#include "ui/main/vpn_tab.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QTcpServer>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

using namespace kelmarin;
using namespace kelmarin::test;

namespace {

struct Reach : DetailsTest {
  void SetUp() override {
    DetailsTest::SetUp();
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    closed = gone.serverPort();
    gone.close();
    up = {"127.0.0.1", server.serverPort()};
    down = {"127.0.0.1", closed};
    const QString xml = QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<Landscape>
<Workspaces><Workspace uuid="w" name="W"><Node uuid="n" name="N">
<Item uuid="i1" serviceid="up"/><Item uuid="i2" serviceid="down"/><Item uuid="i3" serviceid="r1"/>
<Item uuid="i4" serviceid="r2"/><Item uuid="i5" serviceid="none"/><Item uuid="i6" serviceid="other"/>
</Node></Workspace></Workspaces>
<Services>
<Service type="SAPGUI" uuid="up" name="Up" systemid="UP" server="127.0.0.1:%1"/>
<Service type="SAPGUI" uuid="down" name="Down" systemid="DWN" server="127.0.0.1:%2"/>
<Service type="SAPGUI" uuid="r1" name="Behind 1" systemid="RA" server="10.9.9.1:3200" routerid="rt"/>
<Service type="SAPGUI" uuid="r2" name="Behind 2" systemid="RB" server="10.9.9.2:3200" routerid="rt"/>
<Service type="SAPGUI" uuid="none" name="No server" systemid="NON" server=""/>
<Service type="SAPGUI" uuid="other" name="Other" systemid="OTH" server="localhost:%2"/>
</Services>
<Routers><Router uuid="rt" name="R" router="/H/127.0.0.1/S/%2"/></Routers>
</Landscape>
)")
                            .arg(up.port)
                            .arg(closed);
    write_file(dir + "/SAPUILandscape.xml", xml.toUtf8());
    ConfigStore s(path);
    s.set_setting("landscape_path", (dir + "/SAPUILandscape.xml").toStdString());
    s.profiles() = Json::object();
    s.save();
  }
  void open_row() {
    open_details();
    cache().set_clock(&clock);
    clock.advance(1000);
    row().probe = [this](const QString& host, int port) {
      {
        const std::lock_guard<std::mutex> hold(probe_mutex);
        probes << QString("%1:%2").arg(host).arg(port);
      }
      return check_reachable(host, port, 2.0);
    };
  }
  ReachRow& row() { return panel->reach(); }
  ReachCache& cache() { return row().cache(); }
  void pick(const QString& cid) {
    const int r = select_conn_row(real().rows(), cid, std::nullopt);
    ASSERT_GE(r, 0) << cid.toStdString();
    const QModelIndex at = real().tree_model().index_of(r);
    tree()->scrollTo(at);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(at).center());
  }
  QStringList probed() {
    const std::lock_guard<std::mutex> hold(probe_mutex);
    return probes;
  }
  // Waits for the started probes to hand in their results, then lets the queue run them.
  void settle(int results = 1) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (int(window->queue()->size()) < results && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(int(window->queue()->size()), results);
    advance_clock_for_testing(150);
  }
  // "hidden", or the text with the button's caption when it shows.
  QString shown() {
    if (panel->reach_row->isHidden()) return "hidden";
    QString s = panel->reach_lbl->text();
    if (!panel->btn_quick_vpn->isHidden()) s += " [" + panel->btn_quick_vpn->text() + "]";
    return s;
  }
  void set_vpn(const char* cid, const char* record) {
    window->store().update_profile(cid, Json{{"vpn", Json::parse(record)}});
  }

  QTcpServer server;
  quint16 closed = 0;
  ReachTarget up, down;
  platform::fake::FakeClock clock;
  std::mutex probe_mutex;
  QStringList probes;
};

}  // namespace

TEST_F(Reach, ChecksOnceTheSelectionSettlesAndDrawsTheAnswer) {
  open_row();
  pick("up");
  EXPECT_EQ(shown(), "Checking the server…");
  EXPECT_EQ(panel->reach_dot->text_color(), role("faint"));
  advance_clock_for_testing(349);
  EXPECT_TRUE(probed().isEmpty());
  advance_clock_for_testing(1);
  settle();
  EXPECT_EQ(probed(), QStringList{QString("127.0.0.1:%1").arg(up.port)});
  EXPECT_EQ(shown(), "Ready to connect");
  EXPECT_EQ(panel->reach_dot->text_color(), role("success"));
  EXPECT_EQ(cache().entry(up), std::optional(std::pair{true, clock.now()}));

  pick("down");
  advance_clock_for_testing(350);
  settle();
  EXPECT_EQ(shown(), "VPN connection required [Add VPN]");
  EXPECT_EQ(panel->reach_dot->text_color(), role("danger"));
  EXPECT_EQ(panel->quick_vpn_tip, "tip_vpn_add");

  // Five selections 100 ms apart: each shows checking, one probe runs, for the last.
  probes.clear();
  cache().clear();
  for (const char* cid : {"up", "down", "r1", "other", "up"}) {
    pick(cid);
    EXPECT_EQ(shown(), "Checking the server…") << cid;
    advance_clock_for_testing(100);
  }
  advance_clock_for_testing(250);
  settle();
  EXPECT_EQ(probed(), QStringList{QString("127.0.0.1:%1").arg(up.port)});

  // No first hop, an id the model lacks: hidden, and a waiting check is dropped.
  pick("none");
  EXPECT_EQ(shown(), "hidden");
  cache().clear();
  pick("up");
  EXPECT_TRUE(row().check_waiting());
  panel->show_details(QString("gone"), std::nullopt);
  EXPECT_EQ(shown(), "hidden");
  EXPECT_FALSE(row().check_waiting());
  probes.clear();
  advance_clock_for_testing(1000);
  EXPECT_TRUE(probed().isEmpty());
}

TEST_F(Reach, RemembersEachFirstHopForThirtySeconds) {
  open_row();
  const ReachTarget router{"127.0.0.1", closed};
  const struct {
    const char* name;
    bool ok;
    double age;
    const char* drawn;
    bool probes;
  } cases[] = {
      {"positive, 29 s", true, 29, "Ready to connect", false},
      {"positive, 30 s", true, 30, "Checking the server…", true},
      {"negative, 29 s", false, 29, "VPN connection required [Add VPN]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pick("none");
    cache().clear();
    cache().put_at(up, c.ok, clock.now() - c.age);
    probes.clear();
    pick("up");
    EXPECT_EQ(shown(), c.drawn);
    EXPECT_EQ(row().check_waiting(), c.probes);
    advance_clock_for_testing(350);
    if (c.probes) settle();
    EXPECT_EQ(probed().size(), c.probes ? 1 : 0);
  }

  // Two connections behind one router share its result; a recheck forgets it for both.
  cache().clear();
  pick("r1");
  advance_clock_for_testing(350);
  settle();
  EXPECT_EQ(probed().last(), QString("127.0.0.1:%1").arg(closed));
  probes.clear();
  pick("r2");
  EXPECT_EQ(shown(), "VPN connection required [Add VPN]");
  EXPECT_FALSE(row().check_waiting());
  panel->recheck_reach(QString("r1"));  // not shown: only forgotten
  EXPECT_FALSE(cache().entry(router));
  EXPECT_FALSE(row().check_waiting());
  cache().put(router, false);
  panel->recheck_reach();  // the shown one: checked again
  EXPECT_FALSE(cache().entry(router));
  EXPECT_EQ(shown(), "Checking the server…");
  EXPECT_TRUE(row().check_waiting());
}

TEST_F(Reach, ARebuildForgetsEveryResultAndTheWaitingCheck) {
  open_row();
  cache().put(down, false);
  pick("up");
  ASSERT_TRUE(row().check_waiting());
  advance_clock_for_testing(200);
  window->rebuild_ui();
  EXPECT_FALSE(cache().entry(down));
  // The shown connection is checked anew, 350 ms after the rebuild; the check that was
  // waiting before it never runs.
  EXPECT_EQ(shown(), "Checking the server…");
  advance_clock_for_testing(200);
  EXPECT_TRUE(probed().isEmpty());
  advance_clock_for_testing(150);
  settle();
  EXPECT_EQ(probed(), QStringList{QString("127.0.0.1:%1").arg(up.port)});
  EXPECT_EQ(shown(), "Ready to connect");
}

TEST_F(Reach, ALateResultIsRememberedNotDrawn) {
  open_row();
  pick("down");
  advance_clock_for_testing(350);  // the probe runs
  cache().put(up, true);
  pick("up");
  EXPECT_EQ(shown(), "Ready to connect");
  settle();
  EXPECT_EQ(shown(), "Ready to connect");
  EXPECT_EQ(cache().entry(down), std::optional(std::pair{false, clock.now()}));
}

TEST_F(Reach, ChecksSwitchedOffStillShowReports) {
  open_row();
  window->store().set_setting("reach_check", false);
  cache().put(up, false);
  pick("up");
  EXPECT_EQ(shown(), "hidden");
  EXPECT_FALSE(row().check_waiting());
  // The VPN assistant reports the server answering.
  cache().put(up, true);
  panel->show_reach(true, up);
  EXPECT_EQ(shown(), "Ready to connect");
  // Storing VPN details draws a remembered result, checks or not.
  pick("none");
  pick("up");
  EXPECT_EQ(shown(), "hidden");
  cache().put(up, false);
  panel->vpn().vpn_client->setEditText("OpenVPN");
  EXPECT_TRUE(panel->save_vpn());
  EXPECT_EQ(shown(), "VPN connection required [Connect VPN]");
}

TEST_F(Reach, QuickButtonFollowsTheStoredVpnDetails) {
  open_row();
  const struct {
    const char* vpn;
    const char* button;
  } cases[] = {
      {R"({})", "Add VPN"},
      {R"({"user": "u", "group": "g", "notes": "n"})", "Add VPN"},
      {R"({"client": "OpenVPN"})", "Connect VPN"},
      {R"({"url": "vpn.example"})", "Connect VPN"},
  };
  for (const auto& c : cases) {
    set_vpn("down", c.vpn);
    cache().put(down, false);
    pick("up");
    pick("down");
    EXPECT_EQ(panel->btn_quick_vpn->text(), c.button) << c.vpn;
  }

  // Add VPN leads to the VPN tab, the focus in the client box.
  set_vpn("down", "{}");
  pick("up");
  pick("down");
  QTest::mouseClick(panel->btn_quick_vpn, Qt::LeftButton);
  EXPECT_EQ(panel->tabs->get(), panel->tab_vpn_name);
  EXPECT_TRUE(panel->vpn().vpn_client->hasFocus() || panel->vpn().vpn_client->lineEdit()->hasFocus());

  // A save with a client turns it into Connect VPN without a new check.
  probes.clear();
  QTest::keyClicks(panel->vpn().vpn_client->lineEdit(), "Citrix");
  QTest::mouseClick(panel->vpn().btn_vpn_save, Qt::LeftButton);
  EXPECT_EQ(shown(), "VPN connection required [Connect VPN]");
  EXPECT_EQ(panel->quick_vpn_tip, "tip_vpn_connect");
  EXPECT_FALSE(row().check_waiting());
  advance_clock_for_testing(1000);
  EXPECT_TRUE(probed().isEmpty());

  // Connect VPN runs the VPN start.
  int started = 0;
  panel->connect_vpn_current = [&started] { ++started; };
  QTest::mouseClick(panel->btn_quick_vpn, Qt::LeftButton);
  EXPECT_EQ(started, 1);
}

TEST_F(Reach, AProbeEndingAfterItsWindowIsGone) {
  open_row();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> probing = false;
  row().probe = [released, &probing](const QString& host, int port) {
    probing = true;
    released.wait();
    return check_reachable(host, port, 2.0);
  };
  pick("up");
  advance_clock_for_testing(350);
  while (!probing) std::this_thread::yield();
  const std::shared_ptr<UiQueue> queue = window->queue();
  window.reset();
  release.set_value();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (queue->size() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(queue->size(), 1u);
  // Its report finds nothing to draw into.
  (*queue->take())();
}

// Renders the details panel with the row in its three states and the VPN tab with unsaved
// edits, light and dark, at 100 % and 200 %, into build/<preset>/gallery/ for a person to
// look at.
TEST_F(Reach, Gallery) {
  const QString dir = binary_dir() + "/gallery";
  QDir().mkpath(dir);
  const auto shot = [&](const QString& name) {
    // Laid out anew and painted, as a shown window is before anyone looks at it.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    save_shots(window->panel, dir, name);
  };
  for (const char* mode : {"light", "dark"}) {
    // The program builds its widgets anew for another theme: so does the picture.
    window.reset();
    {
      ConfigStore s(path);
      s.set_setting("theme", mode);
      s.save();
    }
    open_row();
    pick("none");
    pick("up");
    shot(QString("reach_checking_") + mode);
    cache().put(up, true);
    pick("none");
    pick("up");
    shot(QString("reach_ok_") + mode);
    cache().put(down, false);
    pick("down");
    shot(QString("reach_fail_") + mode);
    panel->tabs->set(panel->tab_vpn_name);
    QTest::keyClicks(panel->vpn().vpn_url, "vpn.example.com");
    QTest::keyClicks(panel->vpn().vpn_pw, "secret");
    QTest::keyClicks(panel->vpn().vpn_notes, "Realm: staff\rOTP from the app");
    shot(QString("vpn_dirty_") + mode);
    panel->clear_dirty();
    panel->tabs->set(panel->tab_login_name);
  }
  set_appearance_mode("dark");
}
