/*
 * Generates the benchmark user's landscape and data file from a handful of counts and opens the
 * program's window on them. Everything is computed from the service or connection index, with no
 * randomness, so two runs write the same content. The landscape writer and the plain row list both
 * take their folder placement from one helper, which keeps the floor's tree equal to what the
 * program loads. The environment has to point at a fixture before a window that relies on it is
 * made.
 */
#include "support/startup_fixture.h"

#include "data/config_store.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

#include "ui/main/brenvik_app.h"

#include "platform/file_ops.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace kelmarin::bench {

void use_fixture(const FixtureDirs& fx) {
  // Must run before the process first looks up its data folder, since a later change would go
  // unnoticed by that lookup.
  qputenv("KELMARIN_DATA_DIR", fx.data.toUtf8());
  qputenv("APPDATA", fx.roaming.toUtf8());
}

void use_large_user() {
  // Static, so the files are written on the first call and outlive every window of the process;
  // later calls only set the environment again.
  static const FixtureDirs fx;
  use_fixture(fx);
}

void show_through_first_step(BrenvikApp& window) {
  window.resize(1260, 790);
  bool started = false;
  QEventLoop loop;
  // The loop is the connection's context object, so the link ends when this function returns and
  // the lambda cannot touch the dead locals if the signal comes again.
  QObject::connect(&window, &BrenvikApp::startup_step_finished, &loop, [&](int step) {
    if (step != 1) return;
    started = true;
    loop.quit();
  });
  // A start-up held by a box of its own (no landscape, a damaged data file) would hold the
  // whole benchmark stage; the timer also fires inside such a box's event loop.
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [] {
    std::fputs("the window's start-up did not end within two minutes\n", stderr);
    std::_Exit(1);
  });
  limit.start(120000);
  window.show();
  // If the step already ended inside show(), the earlier quit() had no running loop to stop, and
  // exec() would wait until the limit ends the process.
  if (!started) loop.exec();
}

std::unique_ptr<BrenvikApp> open_window_on(const FixtureDirs& fx) {
  const QString path = QDir(fx.data).filePath(QStringLiteral("kelmarin_data.json"));
  {
    // The inner scope destroys this store before the window opens the same file. The saved setting
    // names the landscape outright, so APPDATA need not point at this fixture.
    ConfigStore store(path);
    store.set_setting(QStringLiteral("landscape_path"),
                      QDir(fx.roaming).filePath(QStringLiteral("SAP/Common/SAPUILandscape.xml")).toStdString());
    store.save();
  }
  return std::make_unique<BrenvikApp>(BrenvikApp::open_data(path, platform::real_file_ops(), false));
}

std::unique_ptr<BrenvikApp> shown_window() {
  auto window = std::make_unique<BrenvikApp>();
  show_through_first_step(*window);
  return window;
}

LargeUserWindow::LargeUserWindow() {
  use_large_user();
  window = shown_window();
  // Both pointers are borrowed from the window's parts and must not be used after the window is
  // gone.
  list = window->parts().list.get();
  panel = window->parts().details.get();
}

namespace {

const char* const MARKS[] = {"red", "orange", "yellow", "green", "teal", "blue", "purple", "gray"};

int leaf_count(const FixtureSize& s) { return s.customers * s.groups_per_customer; }
int filed(const FixtureSize& s) { return s.services - s.in_none; }
// Every (100 / percent)th service: 5 gives every 20th, so 0, 20, 40. Integer division rounds, so 3
// gives every 33rd. The percentage may not exceed 100, or the divisor becomes 0.
bool in_two(const FixtureSize& s, int i) { return s.in_two_percent > 0 && i % (100 / s.in_two_percent) == 0; }

QStringList leaf_path(const FixtureSize& s, int leaf) {
  // With four groups per customer, leaf 7 is "Customer 1", "Systems 3".
  return {QStringLiteral("Customer %1").arg(leaf / s.groups_per_customer),
          QStringLiteral("Systems %1").arg(leaf % s.groups_per_customer)};
}
// Repeats after 1,000, so by default ten services share each system id, and own connections reuse
// the same ids.
QString sid(int i) { return QStringLiteral("S%1").arg(i % 1000, 3, 10, QLatin1Char('0')); }
QString own_id(int i) { return QStringLiteral("c-%1").arg(i, 12, 10, QLatin1Char('0')); }
QString own_folder(int i) { return QStringLiteral("Own / Team %1").arg(i % 20); }

void write_bytes(const QString& path, const QByteArray& bytes) {
  // The fixture's sub-folders don't exist yet, and opening a file for writing does not create
  // them.
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}

// Services filed under each leaf folder, in file order.
std::vector<std::vector<int>> members(const FixtureSize& s) {
  std::vector<std::vector<int>> out(leaf_count(s));
  for (int i = 0; i < filed(s); ++i) {
    // Dealt out in turn: with 200 leaves, service 220 goes to leaf 20 and, being a multiple of 20,
    // also to leaf 21. The second leaf wraps round to 0 after the last.
    out[i % leaf_count(s)].push_back(i);
    if (in_two(s, i)) out[(i + 1) % leaf_count(s)].push_back(i);
  }
  return out;
}

}  // namespace

void write_landscape(const QString& path, const FixtureSize& s) {
  QString xml;
  xml.reserve(s.services * 260);
  xml += QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Landscape version=\"1\">\n<Workspaces>\n"
      "<Workspace uuid=\"ws-1\" name=\"Landscape\">\n");
  const auto filed_members = members(s);
  // Counts list entries rather than services, because a service in two folders needs two items
  // with different uuids.
  int item = 0;
  for (int c = 0; c < s.customers; ++c) {
    xml += QStringLiteral("<Node uuid=\"cust-%1\" name=\"Customer %1\">\n").arg(c);
    for (int g = 0; g < s.groups_per_customer; ++g) {
      const int leaf = c * s.groups_per_customer + g;
      xml += QStringLiteral("<Node uuid=\"grp-%1\" name=\"Systems %2\">\n").arg(leaf).arg(g);
      for (int i : filed_members[leaf])
        xml += QStringLiteral("<Item uuid=\"it-%1\" serviceid=\"svc-%2\"/>\n").arg(item++).arg(i);
      xml += QStringLiteral("</Node>\n");
    }
    xml += QStringLiteral("</Node>\n");
  }
  xml += QStringLiteral("</Workspace>\n</Workspaces>\n<Services>\n");
  // Covers all services, including the last in_none ones that no item above refers to. The port
  // ends in the index modulo 100, so service 142 gets host142.example.com:3242.
  for (int i = 0; i < s.services; ++i)
    xml += QStringLiteral(
               "<Service type=\"SAPGUI\" uuid=\"svc-%1\" name=\"%2 System %1\" systemid=\"%2\" "
               "mode=\"1\" server=\"host%1.example.com:32%3\" sncop=\"-1\" dcpg=\"2\"/>\n")
               .arg(i)
               .arg(sid(i))
               .arg(i % 100, 2, 10, QLatin1Char('0'));
  xml += QStringLiteral("</Services>\n</Landscape>\n");
  write_bytes(path, xml.toUtf8());
}

void write_data_file(const QString& path, const FixtureSize& s) {
  Json doc = Json::object();
  // A returning user has the welcome behind them.
  doc["settings"] = Json::object();
  // A first start keeps the empty settings object.
  if (!s.first_start) doc["settings"] = {{"welcome_done", true}, {"eula_accepted", "1"}};
  Json connections = Json::object();
  Json profiles = Json::object();
  for (int i = 0; i < s.own; ++i) {
    // One id keys both the connection and its profile, which is what ties the logins to the
    // connection.
    const std::string id = own_id(i).toStdString();
    connections[id] = {{"name", QStringLiteral("Own system %1").arg(i).toStdString()},
                       {"sid", sid(i).toStdString()},
                       {"type", "AS"},
                       {"host", QStringLiteral("own%1.example.com").arg(i).toStdString()},
                       {"instance", "00"},
                       {"folder", own_folder(i).toStdString()}};
    Json logins = Json::array();
    for (int l = 0; l < s.logins_per_own; ++l) {
      Json login = {{"id", QStringLiteral("l-%1-%2").arg(i).arg(l).toStdString()},
                    {"client", QStringLiteral("%1").arg(100 + l * 100).toStdString()},
                    {"user", QStringLiteral("USER%1").arg(l).toStdString()},
                    {"language", "EN"},
                    {"remember_pw", false},
                    {"pw_mode", "auto"}};
      // The sum is a multiple of 7 here, so the day is 1, 8, 15 or 22. Connection 5 with login 2
      // gives 7, hence day 8 at minute 02; both fields below carry the same moment.
      if ((i + l) % 7 == 0) {  // recent logins, spread over a month
        const int day = 1 + (i + l) % 28;
        login["last_connected"] = QStringLiteral("%1.11.2026 09:%2")
                                      .arg(day, 2, 10, QLatin1Char('0'))
                                      .arg(l, 2, 10, QLatin1Char('0'))
                                      .toStdString();
        login["last_ts"] = QStringLiteral("2026-11-%1T09:%2:00")
                               .arg(day, 2, 10, QLatin1Char('0'))
                               .arg(l, 2, 10, QLatin1Char('0'))
                               .toStdString();
      }
      logins.push_back(login);
    }
    // The default login is the first one, so logins_per_own must be at least 1.
    Json profile = {{"name", QStringLiteral("Own system %1").arg(i).toStdString()},
                    {"sid", sid(i).toStdString()},
                    {"logins", logins},
                    {"default_login", logins[0]["id"]}};
    if (i % 10 == 0) profile["favorite"] = true;
    // Steps through the marks one per coloured connection: 45 / 5 is 9, and 9 % 8 picks "orange".
    if (i % 5 == 0) profile["color"] = MARKS[(i / 5) % 8];
    profiles[id] = profile;
  }
  doc["profiles"] = profiles;
  doc["connections"] = connections;
  const std::string text = format_document(doc);
  write_bytes(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

void write_fixture(const QString& data_dir, const QString& roaming_dir, const FixtureSize& size) {
  write_data_file(QDir(data_dir).filePath(QStringLiteral("kelmarin_data.json")), size);
  write_landscape(QDir(roaming_dir).filePath(QStringLiteral("SAP/Common/SAPUILandscape.xml")), size);
}

// The temporary folder is declared before the two paths and so exists when they are derived from
// it.
FixtureDirs::FixtureDirs(const FixtureSize& size)
    : data(dir.filePath(QStringLiteral("data"))), roaming(dir.filePath(QStringLiteral("roaming"))) {
  write_fixture(data, roaming, size);
}

std::vector<FixtureRow> fixture_rows(const FixtureSize& s) {
  std::vector<FixtureRow> rows;
  const auto filed_members = members(s);
  for (int leaf = 0; leaf < leaf_count(s); ++leaf)
    for (int i : filed_members[leaf])
      rows.push_back({leaf_path(s, leaf), QStringLiteral("%1 System %2").arg(sid(i)).arg(i), {}, {}});
  // Services filed nowhere still get a row each, under "Other", so the floor doesn't show fewer
  // than the landscape holds.
  for (int i = filed(s); i < s.services; ++i)
    rows.push_back({{QStringLiteral("Other")}, QStringLiteral("%1 System %2").arg(sid(i)).arg(i), {}, {}});
  // By default 2,000 connections with 3 logins add 6,000 rows to the 10,495 landscape rows. The
  // folder text is split into two levels, such as "Own" and "Team 7".
  for (int i = 0; i < s.own; ++i)
    for (int l = 0; l < s.logins_per_own; ++l)
      rows.push_back({own_folder(i).split(QStringLiteral(" / ")), QStringLiteral("Own system %1").arg(i),
                      QString::number(100 + l * 100), QStringLiteral("USER%1").arg(l)});
  return rows;
}

}  // namespace kelmarin::bench
