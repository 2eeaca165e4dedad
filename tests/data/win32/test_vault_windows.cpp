// The vault against the real Windows Credential Manager.
#include "app/texts.h"
#include "data/vault.h"
#include "platform/credentials.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace kelmarin;
using platform::GenericCredential;

namespace {

// Saves, reads and deletes secrets through the vault, then looks past it with raw reads of the
// credential store to check the target, user name and secret of the entries. A current entry
// normally sits under the account plus "@Kelmarin"; a secret found under the bare target
// "Druvelkamp" is moved by the read itself. The store is shared with the rest of the user's
// session, so connection ids carry a random part and a guard object clears each test's targets at
// both ends.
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
  // Has to name each target a test may create, including those a move writes to; one left out
  // stays in the store.
  QStringList targets_;
};

// Each call gives a new id, so a test keeps the result when several keys must share it. The Ü also
// brings non-ASCII text into the target names.
QString unique_cid() { return "Üretim " + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8) + "|PRD"; }

}  // namespace

TEST(WindowsVault, RoundTripsTextInFull) {
  ASSERT_TRUE(HAS_KEYRING());
  const QString acc = pw_key(unique_cid(), "l-0a1b2c3d4e");
  CleanCredentials clean({acc + "@Kelmarin", acc + "@Druvelkamp"});
  // In UTF-16, 1280 characters of two bytes each make 2560 bytes, the largest secret Windows
  // accepts for a generic credential.
  const QString longest(1280, QChar(u'ş'));
  for (const QString& secret : {QStringLiteral("Şifre-ğüİıöç"), QStringLiteral("Grüße, Straße ÄÖÜ"),
                                QStringLiteral("🔑 geheim 🚀"), QStringLiteral(" a\"b\\c "), longest}) {
    cred_set(acc, secret);
    EXPECT_EQ(cred_get(acc), secret);
    EXPECT_EQ(sys().read(acc + "@Kelmarin"), (GenericCredential{acc + "@Kelmarin", acc, secret}));
  }
  cred_set(acc, "overwritten");
  EXPECT_EQ(cred_get(acc), "overwritten");
  // One more is refused, with the reason in the user's language (it is shown in a box).
  const QString lang = LANG();
  set_ui_language("de");
  try {
    cred_set(acc, longest + "x");
    ADD_FAILURE() << "a secret beyond the limit was stored";
  } catch (const platform::CredentialError& e) {
    // T runs while German is still set, so both sides of the comparison are in the same language.
    EXPECT_EQ(QString::fromUtf8(e.what()), T("err_secret_too_long", {{"n", "1280"}}));
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Das Kennwort")) << e.what();
  }
  set_ui_language(lang);
  // The refused write must leave the earlier secret in place.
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
  // In this layout the target is the service name alone and the user name tells whose secret it
  // is. One target holds one entry, so the two accounts here use different services.
  sys().write({"Druvelkamp", vpn, "eski şifre 🔒"});
  sys().write({"Kelmarin", lnk, "Kennwort-ß"});
  EXPECT_EQ(cred_get(vpn), "eski şifre 🔒");
  EXPECT_FALSE(sys().read("Druvelkamp"));
  EXPECT_EQ(sys().read(vpn + "@Kelmarin"), (GenericCredential{vpn + "@Kelmarin", vpn, "eski şifre 🔒"}));
  EXPECT_EQ(cred_get(lnk), "Kennwort-ß");
  cred_del(lnk);
  EXPECT_FALSE(sys().read("Kelmarin"));
}

// Windows matches target names without case; accounts that differ only in case each keep
// their own secret, and no account reaches another one's entry.
TEST(WindowsVault, LookAlikeAccountsEachKeepTheirPassword) {
  const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
  const QString upper = pw_key("PROD " + tag + "|PRD", "l-1"), mixed = pw_key("Prod " + tag + "|PRD", "l-1");
  const QString at = upper + "@Kelmarin";  // an account that looks like a target
  // The target expected for mixed: a capital becomes a caret and its small letter, so "Prod" gives
  // "^prod" and "PRD" gives "^p^r^d", and a caret ends the whole. It differs from upper's target
  // in more than case, so Windows keeps the two apart.
  const QString kept = "^prod " + tag + "|^p^r^d|l-1@Kelmarin^";
  CleanCredentials clean(
      {"Kelmarin", upper + "@Kelmarin", kept, at + "@Kelmarin", upper + "@Druvelkamp", "Druvelkamp"});
  // Stored first, upper holds the plain target, which forces mixed to the caret form.
  cred_set(upper, "upper");
  cred_set(mixed, "mixed");
  cred_set(at, "at");
  EXPECT_EQ(sys().read(kept), (GenericCredential{kept, mixed, "mixed"}));
  EXPECT_EQ(cred_get(upper), "upper");
  EXPECT_EQ(cred_get(mixed), "mixed");
  EXPECT_EQ(cred_get(at), "at");
  cred_set(mixed, "mixed 2");
  EXPECT_EQ(cred_get(upper), "upper");
  EXPECT_EQ(cred_get(mixed), "mixed 2");

  // Moved from the former service name: the look-alike lands beside the other.
  cred_del(mixed);
  sys().write({"Druvelkamp", mixed, "old"});
  EXPECT_EQ(cred_get(mixed), "old");
  EXPECT_FALSE(sys().read("Druvelkamp"));
  EXPECT_EQ(sys().read(kept), (GenericCredential{kept, mixed, "old"}));

  // The bare target now belongs to upper's VPN key. The deletes that follow must compare the user
  // name and leave it alone, which the last line of the test checks.
  sys().write({"Kelmarin", vpn_key(upper), "service layout of another account"});
  cred_del(mixed);
  EXPECT_EQ(cred_get(mixed), "");
  EXPECT_EQ(cred_get(upper), "upper");
  cred_del(upper);
  EXPECT_EQ(cred_get(upper), "");
  EXPECT_EQ(cred_get(at), "at");
  cred_del(at);
  EXPECT_TRUE(sys().read("Kelmarin"));
}

TEST(WindowsVault, RemoteDesktopCredentials) {
  CleanCredentials clean({"TERMSRV/rdp.kelmarin-win.test"});
  store_rdp_credentials("rdp.kelmarin-win.test:3390", "DOM\\müller", "pass wörd\"");
  EXPECT_EQ(sys().read("TERMSRV/rdp.kelmarin-win.test"),
            (GenericCredential{"TERMSRV/rdp.kelmarin-win.test", "DOM\\müller", "pass wörd\""}));
  // The port is dropped for the lookup as it was for storing. The second host was never stored,
  // and forgetting it must do no harm.
  forget_rdp_credentials({"rdp.kelmarin-win.test:3390", "absent.kelmarin-win.test"});
  EXPECT_FALSE(sys().read("TERMSRV/rdp.kelmarin-win.test"));

  // "TERMSRV/[fd00" is what cutting the address at its first colon would give; it is wiped too and
  // checked to be absent.
  CleanCredentials clean6({"TERMSRV/[fd00:4b65:6c6d::1]", "TERMSRV/[fd00"});
  store_rdp_credentials("[fd00:4b65:6c6d::1]:3389", "alice", "v6");
  EXPECT_EQ(sys().read("TERMSRV/[fd00:4b65:6c6d::1]"),
            (GenericCredential{"TERMSRV/[fd00:4b65:6c6d::1]", "alice", "v6"}));
  EXPECT_FALSE(sys().read("TERMSRV/[fd00"));
  forget_rdp_credentials({"[fd00:4b65:6c6d::1]:3389"});
  EXPECT_FALSE(sys().read("TERMSRV/[fd00:4b65:6c6d::1]"));
}
