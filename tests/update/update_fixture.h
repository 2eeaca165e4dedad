#pragma once
// What the update tests share: one throwaway authority per run, trusted through the
// client's hook only; a TLS server and a plain one; a temporary folder of their own, so
// that each download's folder can be found and looked into; archives made in memory.
#include "https_test_server.h"
#include "platform/system.h"
#include "test_support.h"
#include "update/https_client.h"

#include <QCryptographicHash>
#include <QDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace kelmarin::test {

inline const TestPki& test_pki() {
  static const TestPki pki = make_test_pki();
  return pki;
}

inline QString sha256_hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

struct ZipMember {
  QString name;
  QByteArray data;
  bool symlink = false;
};

inline QByteArray make_zip(const std::vector<ZipMember>& members) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(src);
  zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  for (const ZipMember& m : members) {
    void* copy = std::malloc(static_cast<size_t>(std::max<qsizetype>(1, m.data.size())));
    std::memcpy(copy, m.data.constData(), static_cast<size_t>(m.data.size()));
    zip_source_t* data = zip_source_buffer(z, copy, static_cast<zip_uint64_t>(m.data.size()), 1);
    const zip_int64_t index = zip_file_add(z, m.name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
    if (m.symlink)
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
  }
  zip_close(z);
  QByteArray out;
  zip_source_open(src);
  char buffer[4096];
  for (zip_int64_t n; (n = zip_source_read(src, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  zip_source_close(src);
  zip_source_free(src);
  zip_error_fini(&err);
  return out;
}

// Points the user's temporary folder at a fresh folder while it lives.
class ScopedTempFolder {
 public:
  explicit ScopedTempFolder(const QString& path) : path_(path) {
    QDir().mkpath(path);
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
      const QString n = QString::fromLatin1(name);
      old_.push_back({n, platform::environment_variable(n)});
      platform::set_environment_variable(n, QDir::toNativeSeparators(path));
    }
  }
  ~ScopedTempFolder() {
    for (const auto& [name, value] : old_) {
      if (value) platform::set_environment_variable(name, *value);
      else qunsetenv(name.toLatin1().constData());
    }
  }
  const QString& path() const { return path_; }
  // The download folders made below it.
  QStringList update_folders() const {
    QStringList out;
    for (const QString& d : QDir(path_).entryList({QStringLiteral("kelmarin_update_*")}, QDir::Dirs))
      out << path_ + QLatin1Char('/') + d;
    return out;
  }

 private:
  QString path_;
  std::vector<std::pair<QString, std::optional<QString>>> old_;
};

struct UpdateServerTest : ::testing::Test {
  static void SetUpTestSuite() { set_extra_ca_for_testing({test_pki().ca()}); }
  static void TearDownTestSuite() { set_extra_ca_for_testing({}); }

  TestServer server{&test_pki()};
  TestServer plain{nullptr};
  ScopedTempFolder temp{temp_dir() + QStringLiteral("/tmp")};
};

}  // namespace kelmarin::test
