// The vault against the real Windows Credential Manager.
#include "data/vault.h"
#include "platform/credentials.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace kelmarin;
using platform::GenericCredential;

namespace {

platform::CredentialStore& sys() { return platform::system_credential_store(); }

// Removes the named credentials before and after a test, so a failed run leaves nothing
// behind for the next one.
class CleanCredentials {
 public:
  explicit CleanCredentials(QStringList targets) : targets_(std::move(targets)) { wipe(); }
  ~CleanCredentials() { wipe(); }

 private:
  void wipe() {
    for (const QString& t : targets_) sys().remove(t);
  }
  QStringList targets_;
};

QString unique_cid() {
  return "Üretim " + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8) + "|PRD";
}

}  // namespace

TEST(WindowsVault, RoundTripsTextInFull) {
  ASSERT_TRUE(HAS_KEYRING());
  const QString acc = pw_key(unique_cid(), "l-0a1b2c3d4e");
  CleanCredentials clean({acc + "@Kelmarin", acc + "@Druvelkamp"});
  const QString longest(1280, QChar(u'ş'));
  for (const QString& secret : {QStringLiteral("Şifre-ğüİıöç"), QStringLiteral("Grüße, Straße ÄÖÜ"),
                                QStringLiteral("🔑 geheim 🚀"), QStringLiteral(" a\"b\\c "), longest}) {
    cred_set(acc, secret);
    EXPECT_EQ(cred_get(acc), secret);
    EXPECT_EQ(sys().read(acc + "@Kelmarin"), (GenericCredential{acc + "@Kelmarin", acc, secret}));
  }
  cred_set(acc, "overwritten");
  EXPECT_EQ(cred_get(acc), "overwritten");
  EXPECT_THROW(cred_set(acc, longest + "x"), platform::CredentialError);
  EXPECT_EQ(cred_get(acc), "overwritten");
  cred_del(acc);
  EXPECT_EQ(cred_get(acc), "");
  EXPECT_FALSE(sys().read(acc + "@Kelmarin"));
  EXPECT_NO_THROW(cred_del(acc));
}

TEST(WindowsVault, FindsAndMovesEntriesOfTheServiceNamedLayout) {
  const QString cid = unique_cid();
  const QString vpn = vpn_key(cid), lnk = link_key(cid, "k-1a2b3c4d5e");
  CleanCredentials clean({"Kelmarin", "Druvelkamp", vpn + "@Kelmarin", vpn + "@Druvelkamp", lnk + "@Kelmarin"});
  sys().write({"Druvelkamp", vpn, "eski şifre 🔒"});
  sys().write({"Kelmarin", lnk, "Kennwort-ß"});
  EXPECT_EQ(cred_get(vpn), "eski şifre 🔒");
  EXPECT_FALSE(sys().read("Druvelkamp"));
  EXPECT_EQ(sys().read(vpn + "@Kelmarin"), (GenericCredential{vpn + "@Kelmarin", vpn, "eski şifre 🔒"}));
  EXPECT_EQ(cred_get(lnk), "Kennwort-ß");
  cred_del(lnk);
  EXPECT_FALSE(sys().read("Kelmarin"));
}

TEST(WindowsVault, APairNeverReachesAnotherPairsEntry) {
  const QString cid = unique_cid();
  const QString upper = pw_key(cid.toUpper(), "l-1"), lower = pw_key(cid.toLower(), "l-1");
  const QString at = upper + "@Kelmarin";  // an account that looks like a target
  CleanCredentials clean({"Kelmarin", upper + "@Kelmarin", lower + "@Kelmarin", at + "@Kelmarin"});
  cred_set(upper, "upper");
  cred_set(at, "at");
  sys().write({"Kelmarin", vpn_key(cid), "service layout of another account"});
  // Windows matches target names without case: the second id may not store, but it never
  // reads, replaces or deletes the first one's secret.
  try {
    cred_set(lower, "lower");
    EXPECT_EQ(cred_get(lower), "lower");
  } catch (const platform::CredentialError&) {
    EXPECT_EQ(cred_get(lower), "");
  }
  EXPECT_EQ(cred_get(upper), "upper");
  EXPECT_EQ(cred_get(at), "at");
  EXPECT_EQ(cred_get(pw_key(cid, "l-2")), "");
  cred_del(lower);
  cred_del(at);
  EXPECT_EQ(cred_get(upper), "upper");
  EXPECT_TRUE(sys().read("Kelmarin"));
}

TEST(WindowsVault, RemoteDesktopCredentials) {
  CleanCredentials clean({"TERMSRV/rdp.kelmarin-win.test"});
  store_rdp_credentials("rdp.kelmarin-win.test:3390", "DOM\\müller", "pass wörd\"");
  EXPECT_EQ(sys().read("TERMSRV/rdp.kelmarin-win.test"),
            (GenericCredential{"TERMSRV/rdp.kelmarin-win.test", "DOM\\müller", "pass wörd\""}));
  forget_rdp_credentials({"rdp.kelmarin-win.test:3390", "absent.kelmarin-win.test"});
  EXPECT_FALSE(sys().read("TERMSRV/rdp.kelmarin-win.test"));

  CleanCredentials clean6({"TERMSRV/[fd00:4b65:6c6d::1]", "TERMSRV/[fd00"});
  store_rdp_credentials("[fd00:4b65:6c6d::1]:3389", "alice", "v6");
  EXPECT_EQ(sys().read("TERMSRV/[fd00:4b65:6c6d::1]"),
            (GenericCredential{"TERMSRV/[fd00:4b65:6c6d::1]", "alice", "v6"}));
  EXPECT_FALSE(sys().read("TERMSRV/[fd00"));
  forget_rdp_credentials({"[fd00:4b65:6c6d::1]:3389"});
  EXPECT_FALSE(sys().read("TERMSRV/[fd00:4b65:6c6d::1]"));
}
