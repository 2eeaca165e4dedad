// The vault over the in-memory credential store: account names, where entries go, the
// move from the former service name and the store's failures.
#include "data/vault.h"
#include "platform/credentials.h"
#include "platform/fake/fake_credentials.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kelmarin;
using platform::GenericCredential;
using platform::fake::CredCall;
using platform::fake::CredOp;
using platform::fake::ScopedFakeCredentials;

namespace {
// Has the form pw_key builds: a landscape id that already contains a bar, then the login id.
const QString ACC = QStringLiteral("ERP Prod|PRD|l-0a1b2c3d4e");
}

TEST(VaultKeys, PlainConcatenation) {
  // The parts are joined as they come, so an empty link id still leaves its trailing bar.
  struct Case {
    QString got, want;
  } cases[] = {
      {pw_key("c-0123456789ab", "l-00aa11bb22"), "c-0123456789ab|l-00aa11bb22"},
      {vpn_key("c-0123456789ab"), "c-0123456789ab|vpn"},
      {link_key("c-0123456789ab", "k-1a2b3c4d5e"), "c-0123456789ab|link|k-1a2b3c4d5e"},
      // A landscape id without uuid already holds a "|"; nothing is trimmed or folded.
      {pw_key(" ERP Prod|PRD", "l-X "), " ERP Prod|PRD|l-X "},
      {vpn_key("ERP Prod|PRD"), "ERP Prod|PRD|vpn"},
      {link_key("ERP Prod|PRD", ""), "ERP Prod|PRD|link|"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Vault, StoresUnderTheCurrentServiceAndReadsBack) {
  ScopedFakeCredentials fake;
  EXPECT_TRUE(HAS_KEYRING());
  cred_set(ACC, "Şifre-ß-🔑");
  // The account is stored twice, inside the target and as the user, and the user is what later
  // tells whose entry it is.
  EXPECT_EQ(fake->get(ACC + "@Kelmarin"), (GenericCredential{ACC + "@Kelmarin", ACC, "Şifre-ß-🔑"}));
  EXPECT_EQ(cred_get(ACC), "Şifre-ß-🔑");
  cred_set(ACC, "second");
  EXPECT_EQ(cred_get(ACC), "second");
  // Storing again replaces the entry in place and leaves no second target behind.
  EXPECT_EQ(fake->targets(), QStringList{ACC + "@Kelmarin"});
  EXPECT_EQ(cred_get(pw_key("ERP Prod|PRD", "l-other")), "");
}

TEST(Vault, FindsTheServiceNamedLayoutOnlyForItsOwnAccount) {
  ScopedFakeCredentials fake;
  fake->put({"Kelmarin", ACC, "by-service"});
  EXPECT_EQ(cred_get(ACC), "by-service");
  // The bare service name is one target shared by all accounts, so the entry counts only if its
  // user is the account asked for.
  EXPECT_EQ(cred_get(vpn_key("ERP Prod|PRD")), "");
  // The account-named form wins over the service-named one.
  fake->put({ACC + "@Kelmarin", ACC, "by-account"});
  EXPECT_EQ(cred_get(ACC), "by-account");
}

TEST(Vault, MovesASecretFromTheFormerServiceName) {
  // The former service may hold the secret in either layout, account-named or under the bare
  // service name.
  for (const QString& former : {ACC + "@Druvelkamp", QStringLiteral("Druvelkamp")}) {
    ScopedFakeCredentials fake;
    fake->put({former, ACC, "old"});
    EXPECT_EQ(cred_get(ACC), "old") << former.toStdString();
    // Reading has a side effect: the secret is written under the current name and the former entry
    // is deleted.
    EXPECT_EQ(fake->targets(), QStringList{ACC + "@Kelmarin"}) << former.toStdString();
    EXPECT_EQ(cred_get(ACC), "old");
  }
}

TEST(Vault, AnEmptyCurrentSecretDefersToTheFormerOne) {
  ScopedFakeCredentials fake;
  // An empty secret counts as none, so the lookup goes on and the move overwrites this entry.
  fake->put({ACC + "@Kelmarin", ACC, ""});
  fake->put({ACC + "@Druvelkamp", ACC, "old"});
  EXPECT_EQ(cred_get(ACC), "old");
  EXPECT_EQ(fake->get(ACC + "@Kelmarin")->secret, "old");
  EXPECT_FALSE(fake->get(ACC + "@Druvelkamp"));
}

TEST(Vault, AFailedDeleteDuringTheMoveLeavesTheFormerEntryAlone) {
  ScopedFakeCredentials fake;
  fake->put({ACC + "@Druvelkamp", ACC, "old"});
  // Lets the copy succeed and fails only the removal of the former entry.
  fake->fails = [](CredOp op, const QString& t) { return op == CredOp::Remove && t.endsWith("Druvelkamp"); };
  EXPECT_EQ(cred_get(ACC), "old");
  EXPECT_EQ(fake->targets(), (QStringList{ACC + "@Druvelkamp", ACC + "@Kelmarin"}));
  // Drops the calls of the move, so that the check below sees the next read alone.
  fake->calls.clear();
  EXPECT_EQ(cred_get(ACC), "old");
  // A single read: the current entry answers, so the former one is not looked at and its removal
  // is not tried again.
  EXPECT_EQ(fake->calls, (std::vector<CredCall>{{CredOp::Read, ACC + "@Kelmarin"}}));
}

TEST(Vault, AFailedCopyKeepsTheFormerEntry) {
  ScopedFakeCredentials fake;
  fake->put({ACC + "@Druvelkamp", ACC, "old"});
  fake->fails = [](CredOp op, const QString&) { return op == CredOp::Write; };
  EXPECT_EQ(cred_get(ACC), "old");
  EXPECT_EQ(fake->targets(), QStringList{ACC + "@Druvelkamp"});
  // The copy comes before the delete, and a failed copy ends the move. Deleting anyway would lose
  // the only stored secret.
  EXPECT_EQ(fake->count(CredOp::Remove), 0);
}

TEST(Vault, AFailedReadGivesNothingAndMovesNothing) {
  ScopedFakeCredentials fake;
  fake->put({ACC + "@Druvelkamp", ACC, "old"});
  // The suffix matches the account-named target and the bare service name alike. A failed read is
  // not taken as "no entry", so the former secret is neither returned nor moved.
  fake->fails = [](CredOp op, const QString& t) { return op == CredOp::Read && t.endsWith("Kelmarin"); };
  EXPECT_EQ(cred_get(ACC), "");
  // Now the current name answers that it has nothing, and the failure comes from the former one.
  fake->fails = [](CredOp op, const QString& t) { return op == CredOp::Read && t.endsWith("Druvelkamp"); };
  EXPECT_EQ(cred_get(ACC), "");
  EXPECT_EQ(fake->count(CredOp::Write), 0);
  EXPECT_EQ(fake->targets(), QStringList{ACC + "@Druvelkamp"});
}

TEST(Vault, DeleteRemovesEveryFormUnderBothServicesAndNothingElse) {
  ScopedFakeCredentials fake;
  const QString other = vpn_key("ERP Prod|PRD");
  fake->put({ACC + "@Kelmarin", ACC, "a"});
  fake->put({ACC + "@Druvelkamp", ACC, "b"});
  fake->put({"Druvelkamp", ACC, "c"});
  // Sits on the shared service-named target but belongs to another account, so deleting ACC must
  // leave it.
  fake->put({"Kelmarin", other, "d"});
  fake->put({other + "@Kelmarin", other, "e"});
  // A store error on one entry does not keep the others.
  fake->fails = [](CredOp op, const QString& t) { return op == CredOp::Remove && t == ACC + "@Druvelkamp"; };
  EXPECT_NO_THROW(cred_del(ACC));
  // The bare former entry is gone although the removal of the other former entry failed.
  EXPECT_EQ(fake->targets(), (QStringList{ACC + "@Druvelkamp", other + "@Kelmarin", "Kelmarin"}));
  fake->fails = nullptr;
  // Deleting again is how an entry left by a failure gets cleared.
  cred_del(ACC);
  EXPECT_EQ(fake->targets(), (QStringList{other + "@Kelmarin", "Kelmarin"}));
  // Nothing left: silent, and no write of any kind.
  EXPECT_NO_THROW(cred_del(ACC));
  EXPECT_EQ(fake->count(CredOp::Write), 0);
}

TEST(Vault, WithoutAStoreReadsAreEmptyDeletesAreSilentAndStoresFail) {
  ScopedFakeCredentials fake;
  fake->is_available = false;
  EXPECT_FALSE(HAS_KEYRING());
  EXPECT_EQ(cred_get(ACC), "");
  EXPECT_NO_THROW(cred_del(ACC));
  // Availability is checked first, so neither the read nor the delete reaches the store.
  EXPECT_TRUE(fake->calls.empty());
  // Storing must not fail silently like the other two, or the caller would believe the secret was
  // kept.
  EXPECT_THROW(cred_set(ACC, "x"), platform::CredentialError);
}

TEST(Vault, AFailedStoreIsRaised) {
  ScopedFakeCredentials fake;
  fake->fails = [](CredOp op, const QString&) { return op == CredOp::Write; };
  EXPECT_THROW(cred_set(ACC, "x"), platform::CredentialError);
}

// Windows matches target names without case: accounts that differ only in case (landscape
// ids without a uuid) each keep their own secret, whichever stores first.
TEST(Vault, AccountsThatDifferOnlyInCaseEachKeepTheirSecret) {
  ScopedFakeCredentials fake;
  // The three differ only in case, so the plain target of each is the same target to Windows.
  const QString upper = pw_key("PROD|PRD", "l-1"), mixed = pw_key("Prod|PRD", "l-1"), lower = pw_key("prod|prd", "l-1");
  cred_set(upper, "upper");
  cred_set(mixed, "mixed");
  cred_set(lower, "lower");
  // The first to store takes the plain target; checking the user shows whose entry it is.
  EXPECT_EQ(fake->get("PROD|PRD|l-1@Kelmarin")->user, upper);
  // The plain target is held by another account, so this one gets a spelling that survives case
  // folding: a caret before each former capital, now in lower case, and a caret at the end.
  // "Prod|PRD" becomes "^prod|^p^r^d".
  EXPECT_EQ(fake->get("^prod|^p^r^d|l-1@Kelmarin^")->user, mixed);
  // Without capitals there is nothing to mark, and the closing caret alone keeps it apart from the
  // plain target.
  EXPECT_EQ(fake->get("prod|prd|l-1@Kelmarin^")->user, lower);
  // Must update the entry in its marked place; the plain target still belongs to the first
  // account.
  cred_set(mixed, "mixed 2");
  for (const auto& [acc, secret] : {std::pair{upper, "upper"}, {mixed, "mixed 2"}, {lower, "lower"}})
    EXPECT_EQ(cred_get(acc), secret) << acc.toStdString();

  // Once the usual target is free, the next store takes it and drops the stale copy.
  cred_del(upper);
  EXPECT_EQ(cred_get(upper), "");
  cred_set(lower, "lower 2");
  EXPECT_EQ(fake->get("prod|prd|l-1@Kelmarin")->user, lower);
  // If the marked copy stayed, the account would have two entries with different secrets.
  EXPECT_FALSE(fake->get("prod|prd|l-1@Kelmarin^"));
  EXPECT_EQ(cred_get(lower), "lower 2");
  // The other account keeps its marked target, unaffected by the change of owner on the plain one.
  EXPECT_EQ(cred_get(mixed), "mixed 2");
  cred_del(mixed);
  cred_del(lower);
  EXPECT_TRUE(fake->targets().isEmpty());
}

TEST(Vault, CaseKeptTargetsSpellEveryCasedCharacterCaselessly) {
  ScopedFakeCredentials fake;
  // Holds the plain target and differs from the account below only in case, non-ASCII letters
  // included.
  const QString held = QString::fromUtf8("ÜRETIM ^ ÖLÇÜ|PRD");
  const QString acc = QString::fromUtf8("Üretim ^ ölçü|PRD");
  fake->put({held + "@Kelmarin", held, "other"});
  cred_set(acc, "mine");
  // Cased letters outside ASCII are written as a caret, a tilde and four hex digits of their own
  // code, whichever case they have: capital U with diaeresis gives "^~00dc", the small one
  // "^~00fc". A literal caret is doubled, so it cannot be mistaken for a mark.
  const auto kept = fake->get(QString::fromUtf8("^~00dcretim ^^ ^~00f6l^~00e7^~00fc|^p^r^d@Kelmarin^"));
  // Ends the test when the entry is missing, as the next check dereferences it.
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->secret, "mine");
  EXPECT_EQ(cred_get(acc), "mine");
  EXPECT_EQ(cred_get(held), "other");
}

// The common keyring convention let look-alikes share the service-named target and the
// account-named one; both are found and moved from the former service name.
TEST(Vault, LookAlikesOfTheFormerServiceAreBothMoved) {
  ScopedFakeCredentials fake;
  const QString upper = pw_key("PROD|PRD", "l-1"), mixed = pw_key("Prod|PRD", "l-1");
  // The bare name can hold one entry, so the look-alike below sits under its account-named target.
  fake->put({"Druvelkamp", upper, "a"});
  fake->put({mixed + "@Druvelkamp", mixed, "b"});
  EXPECT_EQ(cred_get(upper), "a");
  // The move follows the same rule as a store: the plain target went to the account read first, so
  // this one lands on the marked spelling.
  EXPECT_EQ(cred_get(mixed), "b");
  // The marked target is listed first although it was stored last. By plain character codes a
  // capital P would precede the caret; in lower case the caret comes first.
  EXPECT_EQ(fake->targets(), (QStringList{"^prod|^p^r^d|l-1@Kelmarin^", upper + "@Kelmarin"}));
  EXPECT_EQ(cred_get(upper), "a");
  EXPECT_EQ(cred_get(mixed), "b");
}

// An entry of another program under both targets is never replaced.
TEST(Vault, ForeignEntriesOnBothTargetsRefuseTheStore) {
  ScopedFakeCredentials fake;
  const QString acc = pw_key("prod|prd", "l-1");
  // A look-alike's entry blocks the plain target, and the one below blocks the marked one, so no
  // place is left.
  fake->put({acc + "@Kelmarin", "PROD|PRD|l-1", "theirs"});
  fake->put({acc + "@Kelmarin^", "someone", "foreign"});
  EXPECT_THROW(cred_set(acc, "mine"), platform::CredentialError);
  // The user of each entry is compared before its secret is used, so neither secret is passed off
  // as this account's.
  EXPECT_EQ(cred_get(acc), "");
  cred_del(acc);
  // Deleting makes the same comparison and leaves both entries in place.
  EXPECT_EQ(fake->targets().size(), 2);
}

TEST(RemoteDesktopCredentials, TargetIsTheHostWithoutItsPort) {
  // For a bracketed address the cut comes after the closing bracket. If that bracket is missing,
  // the text is cut at its first colon, so "[fe80::1" leaves "[fe80".
  struct Case {
    QString host, target;
  } cases[] = {
      {"srv.example.test:3390", "TERMSRV/srv.example.test"},
      {"srv.example.test", "TERMSRV/srv.example.test"},
      {"10.0.0.5:3389", "TERMSRV/10.0.0.5"},
      // A bracketed IPv6 address keeps its own colons.
      {"[fe80::1]:3389", "TERMSRV/[fe80::1]"},
      {"[2001:db8::5]", "TERMSRV/[2001:db8::5]"},
      {"[fe80::1", "TERMSRV/[fe80"},
  };
  for (const auto& c : cases) EXPECT_EQ(rdp_credential_target(c.host), c.target) << c.host.toStdString();
  ScopedFakeCredentials fake;
  store_rdp_credentials("[fe80::1]:3389", "u", "p");
  EXPECT_EQ(fake->targets(), QStringList{"TERMSRV/[fe80::1]"});
  // Storing and forgetting derive the target by the same rule, so the host may be given with its
  // port both times.
  forget_rdp_credentials({"[fe80::1]:3389"});
  EXPECT_TRUE(fake->targets().isEmpty());
}

TEST(RemoteDesktopCredentials, StoredAsAGenericEntryPerHost) {
  ScopedFakeCredentials fake;
  EXPECT_EQ(rdp_credential_target("srv.example.test:3390"), "TERMSRV/srv.example.test");
  // The backslash, the blank and the quote must come back unchanged, with no escaping.
  store_rdp_credentials("srv.example.test:3390", "DOM\\alice", "pa ss\"word");
  EXPECT_EQ(fake->get("TERMSRV/srv.example.test"),
            (GenericCredential{"TERMSRV/srv.example.test", "DOM\\alice", "pa ss\"word"}));
  // Given without the port it was stored with, the host still leads to the same target, and a host
  // without an entry is passed over silently.
  forget_rdp_credentials({"srv.example.test", "missing.example.test"});
  EXPECT_TRUE(fake->targets().isEmpty());
  fake->is_available = false;
  EXPECT_THROW(store_rdp_credentials("srv", "u", "p"), platform::CredentialError);
}

TEST(Vault, ReadTellsFoundNoneAndFailureApart) {
  using S = VaultRead::Status;
  // A missing store counts as None, like a missing entry; Error is kept for a store that is there
  // but fails.
  struct Case {
    const char* name;
    std::function<void(platform::fake::FakeCredentialStore&)> setup;
    S want;
    QString secret;
  } cases[] = {
      {"found",
       [](auto& f) {
         f.put({ACC + "@Kelmarin", ACC, "pw"});
       },
       S::Found, "pw"},
      {"moved from the former name",
       [](auto& f) {
         f.put({ACC + "@Druvelkamp", ACC, "old"});
       },
       S::Found, "old"},
      {"none", [](auto&) {}, S::None, ""},
      {"empty secret",
       [](auto& f) {
         // An entry with an empty secret gives None, so Found implies a usable secret.
         f.put({ACC + "@Kelmarin", ACC, ""});
       },
       S::None, ""},
      {"no store", [](auto& f) { f.is_available = false; }, S::None, ""},
      {"current read fails",
       [](auto& f) {
         // The secret exists, yet the failed read must give Error, or a caller could take the
         // password as not stored.
         f.put({ACC + "@Kelmarin", ACC, "pw"});
         f.fails = [](CredOp op, const QString&) { return op == CredOp::Read; };
       },
       S::Error, ""},
      {"former read fails",
       [](auto& f) {
         // Nothing is stored here: the current name answers with none, but the former one cannot
         // be asked, so None would claim too much.
         f.fails = [](CredOp op, const QString& t) { return op == CredOp::Read && t.contains("Druvelkamp"); };
       },
       S::Error, ""},
  };
  for (const Case& c : cases) {
    ScopedFakeCredentials fake;
    // The setup edits the fake before the read, as both entries and failures must be in place by
    // then.
    c.setup(fake.store());
    // This read may already move a former entry, in which case cred_get below finds it under the
    // current name.
    const VaultRead r = cred_read(ACC);
    EXPECT_EQ(r.status, c.want) << c.name;
    EXPECT_EQ(r.secret, c.secret) << c.name;
    // An error text is present exactly when the status reports a failure.
    EXPECT_EQ(r.failed(), !r.error.isEmpty()) << c.name;
    // cred_get keeps its quiet answer.
    EXPECT_EQ(cred_get(ACC), c.secret) << c.name;
  }
}
