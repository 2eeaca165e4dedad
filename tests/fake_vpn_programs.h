#pragma once
// A temporary program-files tree that the VPN client search sees, with the fake client
// copied in under the real programs' names. The fake is told what to do through a control
// file and records what it was given. The program-files variables are restored at the end.
#include "platform/system.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace kelmarin::test {

class FakeVpnPrograms {
 public:
  static constexpr const char* kRootVars[] = {"ProgramFiles(x86)", "ProgramFiles", "ProgramW6432"};

  FakeVpnPrograms() {
    for (const char* v : kRootVars) saved_[v] = platform::environment_variable(QString::fromLatin1(v));
    base_ = temp_dir();
    root1_ = base_ + QStringLiteral("/pf86");
    root2_ = base_ + QStringLiteral("/pf");
    set_roots(root1_, root2_, root2_);
    control_ = base_ + QStringLiteral("/control.json");
    record_ = base_ + QStringLiteral("/record.json");
    platform::set_environment_variable(QStringLiteral("KELMARIN_FAKE_VPN"), control_);
    control({});
  }
  ~FakeVpnPrograms() {
    for (const auto& [name, value] : saved_)
      platform::set_environment_variable(QString::fromLatin1(name), value.value_or(QString()));
  }
  FakeVpnPrograms(const FakeVpnPrograms&) = delete;
  FakeVpnPrograms& operator=(const FakeVpnPrograms&) = delete;

  static QString tool(const QString& name) {
    const QString base = test_tools_dir() + QLatin1Char('/') + name;
    return QFileInfo::exists(base + QStringLiteral(".exe")) ? base + QStringLiteral(".exe") : base;
  }

  static void set_roots(const QString& x86, const QString& pf, const QString& w6432) {
    platform::set_environment_variable(QStringLiteral("ProgramFiles(x86)"), x86);
    platform::set_environment_variable(QStringLiteral("ProgramFiles"), pf);
    platform::set_environment_variable(QStringLiteral("ProgramW6432"), w6432);
  }

  // Copies the fake under `root` as the relative path `rel` ("/"-separated).
  static QString install(const QString& root, const QString& rel) {
    const QString path = root + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(tool(QStringLiteral("fake_vpn")), path)) << path.toStdString();
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ReadOwner);
    return path;
  }

  void control(QJsonObject todo) {
    if (!todo.contains("record")) todo.insert("record", record_);
    QFile::remove(record_);
    write_file(control_, QJsonDocument(todo).toJson());
  }

  QJsonObject record() const {
    if (!QFileInfo::exists(record_)) return {};
    return QJsonDocument::fromJson(read_file(record_)).object();
  }
  QStringList recorded_args() const {
    QStringList out;
    for (const auto& a : record().value("args").toArray()) out << a.toString();
    return out;
  }

 protected:
  std::map<const char*, std::optional<QString>> saved_;
  QString base_, root1_, root2_, control_, record_;
};

inline const QString kCiscoCli = QStringLiteral("Cisco/Cisco Secure Client/vpncli.exe");

}  // namespace kelmarin::test
