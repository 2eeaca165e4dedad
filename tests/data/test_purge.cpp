// The purge over the in-memory credential store, with the data files it reads.
#include "data/purge.h"
#include "data/vault.h"
#include "platform/credentials.h"
#include "platform/fake/fake_credentials.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace kelmarin;
using platform::GenericCredential;
using platform::fake::CredCall;
using platform::fake::CredOp;
using platform::fake::FakeCredentialStore;
using platform::fake::ScopedFakeCredentials;

namespace {

const QString CID = QStringLiteral("Kelmarin Purge Test|PRG");

QString fixture() { return test::fixtures_dir() + "/data/purge/kelmarin_data.json"; }

QString data_file(const QByteArray& json) {
  const QString path = test::temp_dir() + "/kelmarin_data.json";
  test::write_file(path, json);
  return path;
}

// The fixture's four secrets (two logins and the shortcut under the current service
// name, the VPN password under the former one), Remote Desktop entries of a listed and
// an unlisted host, and entries of accounts the data file does not name.
void seed(FakeCredentialStore& s) {
  // The target is the key, "@" and the service name; the user field repeats the key without the
  // service name.
  s.put({pw_key(CID, "l-0a1b2c3d4e") + "@Kelmarin", pw_key(CID, "l-0a1b2c3d4e"), "p1"});
  s.put({pw_key(CID, "l-5f6a7b8c9d") + "@Kelmarin", pw_key(CID, "l-5f6a7b8c9d"), "p2"});
  s.put({link_key(CID, "k-1a2b3c4d5e") + "@Kelmarin", link_key(CID, "k-1a2b3c4d5e"), "p3"});
  s.put({vpn_key(CID) + "@Druvelkamp", vpn_key(CID), "p4"});
  s.put({"TERMSRV/jump.kelmarin-purge.test", "alice", "r1"});
  s.put({"TERMSRV/other.kelmarin-purge.test", "carol", "r2"});
  s.put({pw_key("QAS|QAS", "l-0000000000") + "@Kelmarin", pw_key("QAS|QAS", "l-0000000000"), "keep"});
  // The target is the bare service name here, so only the user field tells whose entry it is. It
  // names a login id that the data file lacks and must stay.
  s.put({"Kelmarin", pw_key(CID, "l-ffffffffff"), "keep"});
}

// Compared with the whole list of remaining targets, so an entry deleted by mistake and one left
// behind both fail the test.
const QStringList UNTOUCHED_AFTER_PURGE = {"Kelmarin", "QAS|QAS|l-0000000000@Kelmarin",
                                           "TERMSRV/other.kelmarin-purge.test"};

}  // namespace

TEST(Purge, DeletesExactlyTheDataFilesEntries) {
  ScopedFakeCredentials fake;
  seed(fake.store());
  const QByteArray before = test::read_file(fixture());
  // Eight entries are seeded and three remain, so five go, yet the result is 4: the Remote Desktop
  // entry of jump.kelmarin-purge.test is deleted without being counted.
  EXPECT_EQ(purge_secrets(fixture()), 4);
  EXPECT_EQ(fake->targets(), UNTOUCHED_AFTER_PURGE);
  EXPECT_EQ(test::read_file(fixture()), before);
  EXPECT_EQ(fake->count(CredOp::Write), 0);
  // Remote Desktop entries go last, in list order, the port dropped and the number skipped.
  std::vector<CredCall> rdp;
  for (const CredCall& c : fake->calls)
    if (c.target.startsWith("TERMSRV/")) rdp.push_back(c);
  // No entry was seeded for gw.kelmarin-purge.test, so the delete is attempted for each listed
  // host without first asking whether an entry exists.
  EXPECT_EQ(rdp, (std::vector<CredCall>{{CredOp::Remove, "TERMSRV/jump.kelmarin-purge.test"},
                                        {CredOp::Remove, "TERMSRV/gw.kelmarin-purge.test"}}));
  EXPECT_TRUE(fake->calls.back().target.startsWith("TERMSRV/"));
}

TEST(Purge, DeletesNothingWithoutAStoreOrAReadableDataFile) {
  struct Case {
    const char* what;
    bool store;
    QByteArray json;  // empty: no file
  } cases[] = {
      {"no store", false, test::read_file(fixture())},
      {"no data file", true, {}},
      {"not JSON", true, "{\"profiles\": {"},
      {"not an object", true, "[{\"settings\": {\"rdp_hosts\": [\"jump.kelmarin-purge.test\"]}}]"},
      {"bad UTF-8", true, "{\"settings\": {\"rdp_hosts\": [\"jump.kelmarin-purge.test\"]}, \"x\": \"\xff\"}"},
  };
  for (const auto& c : cases) {
    ScopedFakeCredentials fake;
    // seed() fills the fake directly, so all eight entries are there even when the store reports
    // itself unavailable.
    fake->is_available = c.store;
    seed(fake.store());
    // Empty content stands for a missing file, so the path is passed on without writing anything
    // there.
    const QString path = c.json.isEmpty() ? test::temp_dir() + "/kelmarin_data.json" : data_file(c.json);
    EXPECT_EQ(purge_secrets(path), 0) << c.what;
    EXPECT_EQ(fake->targets().size(), 8) << c.what;
    // Not even an attempt is allowed: two of the damaged files name a host that has an entry, and
    // it must stay because the file as a whole is rejected.
    EXPECT_EQ(fake->count(CredOp::Remove), 0) << c.what;
  }
}

TEST(Purge, WithoutProfilesOnlyTheRemoteDesktopEntriesGo) {
  ScopedFakeCredentials fake;
  seed(fake.store());
  EXPECT_EQ(purge_secrets(data_file(R"({"settings": {"rdp_hosts": ["jump.kelmarin-purge.test:3389"]}})")), 0);
  // The full call list is compared: without profiles the purge makes this one call to the store,
  // with the port 3389 cut off.
  EXPECT_EQ(fake->calls, (std::vector<CredCall>{{CredOp::Remove, "TERMSRV/jump.kelmarin-purge.test"}}));
}

// Damaged records are skipped, every account is visited despite failing deletes, and an
// account under both service names counts twice.
TEST(Purge, GoesOnPastDamagedRecordsAndFailingDeletes) {
  ScopedFakeCredentials fake;
  // This key has nothing after the bar. Its entry is deleted as well and is one of the five
  // counted below.
  fake->put({"a|@Kelmarin", "a|", "no id"});
  fake->put({"a|l-1@Kelmarin", "a|l-1", "x"});
  fake->put({"a|l-1@Druvelkamp", "a|l-1", "y"});
  fake->put({"a@Kelmarin", "a", "oldest"});
  fake->put({"b|vpn@Kelmarin", "b|vpn", "broken"});
  fake->put({"c|link|k-1@Kelmarin", "c|link|k-1", "z"});
  fake->put({"TERMSRV/h", "u", "r"});
  // Only the delete of b's VPN entry fails. Account c comes after it and must still lose its link
  // entry.
  fake->fails = [](CredOp op, const QString& t) { return op == CredOp::Remove && t == "b|vpn@Kelmarin"; };
  const QString path = data_file(R"({
    "profiles": {
      "a": {"logins": [{"user": "no id"}, {"id": "l-1"}, "text", {"id": 7}], "links": {"id": "k-1"}},
      "x": [1, 2],
      "b": {"logins": "none"},
      "c": {"links": [{"id": "k-1"}]}
    },
    "settings": {"rdp_hosts": "h"}})");
  // The five are "a|", "a|l-1" under both service names, "a" itself and "c|link|k-1". The failed
  // delete is not counted, and TERMSRV/h stays because rdp_hosts is a string here and not a list.
  EXPECT_EQ(purge_secrets(path), 5);
  EXPECT_EQ(fake->targets(), (QStringList{"b|vpn@Kelmarin", "TERMSRV/h"}));
}

TEST(Purge, DeletesTheEntriesOfLookAlikeAccounts) {
  ScopedFakeCredentials fake;
  // The two account names differ only in letter case. Each must keep its own entry, so the second
  // cred_set must not replace the first.
  cred_set(pw_key("PROD|PRD", "l-1"), "a");
  cred_set(pw_key("Prod|PRD", "l-1"), "b");
  // Stored under the bare former service name, so the purge can find this one only through its
  // user field.
  fake->put({"Druvelkamp", vpn_key("Prod|PRD"), "c"});
  // Checked before the purge, since with an entry already overwritten the count of 3 below would
  // mean nothing.
  ASSERT_EQ(fake->targets().size(), 3);
  const QString path = data_file(R"({"profiles": {"PROD|PRD": {"logins": [{"id": "l-1"}]},
                                                 "Prod|PRD": {"logins": [{"id": "l-1"}]}}})");
  EXPECT_EQ(purge_secrets(path), 3);
  EXPECT_TRUE(fake->targets().isEmpty());
}
