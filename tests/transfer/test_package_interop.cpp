// A second implementation of the format, written with Python's hashlib and the
// cryptography package, opens our blocks and files, and we open its blocks.
#include "app/json_util.h"
#include "transfer/package_file.h"
#include "transfer/package_lock.h"

#include "test_support.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace kelmarin {
namespace {

using json = nlohmann::ordered_json;

// The trailing blank and the non-ASCII letters matter: an implementation that trims the passphrase
// or encodes it as anything but UTF-8 derives another key.
const QString kPass = QStringLiteral("Päss ş 🔑 ");

// SetUp finds a usable Python or skips the test, and run then hands one command and one JSON
// request to the script, so a machine without Python reports skips and not failures.
class PackageInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    python_ = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python_.isEmpty()) GTEST_SKIP() << "python3 is not installed";
    QProcess probe;
    // Naming hashlib.scrypt makes Python fail with an attribute error where its build lacks
    // scrypt, which shows as a nonzero exit code.
    probe.start(python_, {"-c", "import hashlib, cryptography.hazmat.primitives.ciphers.aead; hashlib.scrypt"});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
      GTEST_SKIP() << "python3 lacks hashlib.scrypt or the cryptography package";
  }

  // Runs the script with a request and returns what it printed.
  QByteArray run(const char* command, const json& request) {
    const QString req = test::temp_dir() + "/request.json";
    test::write_file(req, QByteArray::fromStdString(request.dump()));
    QProcess p;
    p.start(python_, {test::fixtures_dir() + "/transfer/package_check.py", QString::fromLatin1(command), req});
    // EXPECT is used because a function that returns a value cannot hold ASSERT. After a failure
    // the caller still gets the output, and parsing an empty one as JSON throws.
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
  }

  QString python_;
};

TEST_F(PackageInterop, PythonOpensOurBlockToTheExactText) {
  const json map =
      json::parse(R"({"0": {"logins": {"0": "pä\"ss\\w\nö"}, "vpn": "ş"}, "1": {"links": {"2": "日本"}}})");
  const QByteArray plain =
      run("open-block", {{"block", lock_secrets(map, kPass)}, {"passphrase", kPass.toStdString()}});
  // The comparison is on text and not on parsed JSON, so a change in spacing, member order or
  // escaping fails even when the value stays the same.
  EXPECT_EQ(plain.toStdString(),
            R"({"0": {"logins": {"0": "pä\"ss\\w\nö"}, "vpn": "ş"}, "1": {"links": {"2": "日本"}}})");
}

TEST_F(PackageInterop, PythonReadsOurPackageFile) {
  ExportEntry e;
  e.name = QStringLiteral("Ürün – \"PRD\"");
  e.logins = {{"100", "ÇAĞLA", "TR", "auto", true, true, "şifre1"}};
  e.vpn = {"c", "u", "", "", "a\tb", "vpn ü"};
  // The first link has no address and is left out, so the second one takes index 0 in the secrets
  // below.
  e.links = {{"web", "n", "", "", "dropped"}, {"web", "w", "https://w", "", "link pw"}};
  const QString path = test::temp_dir() + "/interop.kelmarin";
  // The empty second entry has no secrets, so the answer holds no member "1".
  write_export(path, build_export({e, ExportEntry{}}, QStringLiteral("Başlık"), kPass));

  const json answer = json::parse(
      run("open-package", {{"path", path.toStdString()}, {"passphrase", kPass.toStdString()}}).toStdString());
  EXPECT_EQ(answer["form_ok"], true);
  EXPECT_EQ(json_text(answer["secrets"]),
            R"({"0": {"logins": {"0": "şifre1"}, "vpn": "vpn ü", "links": {"0": "link pw"}}})");
}

TEST_F(PackageInterop, WeOpenPythonsBlock) {
  const json value = json::parse(R"({"3": {"vpn": "Grüße", "logins": {"1": "x y"}}})");
  const json block =
      json::parse(run("make-block", {{"value", value}, {"passphrase", kPass.toStdString()}}).toStdString());
  EXPECT_EQ(json_text(unlock_secrets(block, kPass)), json_text(value));
  // Without its last blank the passphrase no longer opens the block.
  EXPECT_THROW(unlock_secrets(block, kPass.trimmed()), LockedError);
}

}  // namespace
}  // namespace kelmarin
