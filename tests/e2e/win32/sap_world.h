#pragma once
// A user's world for runs of the real program: a data folder with one landscape connection
// whose server is a local port the test may listen on, one logon profile whose password is
// in the real Credential Manager, and the fake SAP GUI (tests/tools) in a folder of its own
// that the data file's sapshcut_path names.
#include "data/vault.h"
#include "platform/sap_windows.h"
#include "test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace kelmarin::test {

inline const QString kCid = QStringLiteral("e2e-svc-1");
inline const QString kLid = QStringLiteral("l-e2e0000001");
inline const QString kName = QStringLiteral("Kelmarin E2E Dev");
inline const QString kSid = QStringLiteral("E2E");
inline const QString kUser = QStringLiteral("E2EUSER");

// Waits with the event loop running until `done` holds or `ms` pass.
inline bool is_iso_seconds(const QString& text) {
  static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
  return iso.match(text).hasMatch();
}

inline bool wait_until(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return done();
    QTest::qWait(50);
  }
  return true;
}

inline QString screenshot_dir() {
  const QString dir = binary_dir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  return dir;
}

inline QJsonObject read_json_file(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

struct SapWorld {
  QString root = temp_dir();
  QString sap = root + QStringLiteral("/SAPGUI");
  QString data = root + QStringLiteral("/data");
  QString path = data + QStringLiteral("/kelmarin_data.json");
  QString log = data + QStringLiteral("/kelmarin_debug.log");
  QString landscape = root + QStringLiteral("/SAPUILandscape.xml");
  int port = 0;
  QString password = QStringLiteral("E2e-Pw#4711");
  QTcpServer server;  // the SAP server, once `serve` has run

  SapWorld() {
    QDir().mkpath(sap);
    QDir().mkpath(data);
    // A free local port stands for the server; nothing listens until the test says so.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
    const QString tools = test_tools_dir();
    EXPECT_TRUE(QFile::copy(tools + "/fake_sapshcut.exe", sap + "/sapshcut.exe"));
    EXPECT_TRUE(QFile::copy(tools + "/fake_sapgui.exe", sap + "/sapgui.exe"));
    write_file(landscape, QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<Landscape>
<Workspaces><Workspace uuid="w" name="Work"><Node uuid="n" name="Systems">
<Item uuid="i1" serviceid="%1"/>
</Node></Workspace></Workspaces>
<Services>
<Service type="SAPGUI" uuid="%1" name="%2" systemid="%3" server="127.0.0.1:%4"/>
</Services>
</Landscape>
)")
                              .arg(kCid, kName, kSid)
                              .arg(port)
                              .toUtf8());
    scenario({});
  }
  ~SapWorld() {
    close_sap_windows();
    cred_del(pw_key(kCid, kLid));
  }
  SapWorld(const SapWorld&) = delete;
  SapWorld& operator=(const SapWorld&) = delete;

  // The server starts to answer.
  void serve() { EXPECT_TRUE(server.listen(QHostAddress::LocalHost, quint16(port))); }

  // The fake's behaviour; `over` replaces single keys of the default, which logs on.
  void scenario(const QJsonObject& over) {
    QJsonObject s{{"logon_title", "SAP GUI for Windows - " + kSid},
                  {"session_title", kSid + " (1) 100 SAP Easy Access"},
                  {"session_maximizable", true},
                  {"lifetime_ms", 60000}};
    for (auto it = over.begin(); it != over.end(); ++it) s.insert(it.key(), it.value());
    write_file(sap + "/scenario.json", QJsonDocument(s).toJson());
    QFile::remove(sap + "/sapshcut_args.json");
    QFile::remove(sap + "/logon_received.json");
  }

  // The data file of a returning user: welcome done, no update check, the fake SAP GUI, the
  // landscape above and one profile with the logon method `mode`. `sapshcut` empty: the
  // setting names a program that is not there.
  void write_data(const QString& mode, bool sapshcut = true) {
    const QString program = sapshcut ? QDir::toNativeSeparators(sap + "/sapshcut.exe")
                                     : QDir::toNativeSeparators(root + "/nowhere/sapshcut.exe");
    const QJsonObject settings{{"welcome_done", true},
                               {"eula_accepted", "1"},
                               {"update_check", false},
                               {"hint_dismissed", true},
                               {"landscape_path", QDir::toNativeSeparators(landscape)},
                               {"sapshcut_path", program}};
    const QJsonObject login{{"id", kLid},     {"client", "100"},     {"user", kUser},
                            {"language", "EN"}, {"remember_pw", true}, {"pw_mode", mode}};
    const QJsonObject profile{
        {"name", kName}, {"sid", kSid}, {"logins", QJsonArray{login}}, {"default_login", kLid}};
    write_file(path, QJsonDocument(QJsonObject{{"settings", settings},
                                               {"profiles", QJsonObject{{kCid, profile}}},
                                               {"connections", QJsonObject{}}})
                         .toJson());
    cred_set(pw_key(kCid, kLid), password);
  }

  QJsonObject login_on_disk() const {
    return read_json_file(path)["profiles"][kCid]["logins"].toArray().at(0).toObject();
  }
  QJsonObject fake_args() const { return read_json_file(sap + "/sapshcut_args.json"); }
  QJsonObject fake_received() const { return read_json_file(sap + "/logon_received.json"); }
  QByteArray log_bytes() const {
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  bool started() const { return QFileInfo::exists(sap + "/sapshcut_args.json"); }
  QJsonObject data_on_disk() const { return read_json_file(path); }

  // Files under the world that hold the password, apart from the fake's own records of
  // what it was given (`allowed`).
  QStringList files_with_password(const QStringList& allowed = {"logon_received.json"}) const {
    QStringList out;
    const QByteArray needle = password.toUtf8();
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString f = it.next();
      if (allowed.contains(QFileInfo(f).fileName())) continue;
      QFile file(f);
      if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) out << f;
    }
    return out;
  }

  // Closes every window of the programs started from the fake's folder; each then ends.
  void close_sap_windows() {
    platform::Desktop& d = platform::system_desktop();
    const QString dir = QDir(sap).absolutePath();
    for (int round = 0; round < 50; ++round) {
      bool any = false;
      for (platform::WindowHandle h : d.enum_windows(0)) {
        const QString image = d.process_image_path(d.window_process_id(h)).replace('\\', '/');
        if (!image.startsWith(dir, Qt::CaseInsensitive)) continue;
        any = true;
        if (round % 10 == 0) d.post_message(h, platform::MESSAGE_CLOSE);
      }
      if (!any) break;
      QThread::msleep(100);
    }
  }
};

}  // namespace kelmarin::test
