// Logon profiles without a window: the read operations, the profile made on first write and
// the conversion of one-login profiles, over a store on a file and the fake vault.
#include "data/config_store.h"
#include "data/vault.h"
#include "platform/fake/fake_credentials.h"
#include "test_support.h"
#include "ui/main/login_records.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelmarin;
using platform::fake::CredOp;
using platform::fake::ScopedFakeCredentials;

namespace {

// Seeds a ConfigStore with hand-written profiles, calls the profile functions on it and compares
// the JSON they leave behind. The read operations must leave the store equal to a copy taken
// beforehand, while ensure_profile and migrate_profiles are judged both by what they change and by
// what they keep. Each test that migrates creates a ScopedFakeCredentials first, because
// migrate_profiles and cred_get take no vault argument and reach the fake through shared state.
// There a password starts under the connection id and moves to a key made from connection id and
// login id.
struct LoginRecords : ::testing::Test {
  // The assignment replaces whatever profiles the new store starts with, so a test sees just the
  // ones it passes in.
  std::unique_ptr<ConfigStore> store_with(const Json& profiles) {
    auto s = std::make_unique<ConfigStore>(test::temp_dir() + "/kelmarin_data.json");
    s->profiles() = profiles;
    return s;
  }
  // The language differs from the "TR" that newly made logins get, so a seeded login can be told
  // from a default one.
  static Json login(const char* id, const char* client = "", const char* user = "") {
    return Json{{"id", id},          {"client", client},    {"user", user}, {"language", "EN"}, {"remember_pw", false},
                {"pw_mode", "auto"}, {"last_connected", ""}};
  }
};

}  // namespace

TEST_F(LoginRecords, ReadsWithoutProfileStaleDefaultAndModes) {
  // The default of c2 is its second login, so falling back to the first would be noticed; c3 has a
  // profile but no logins key.
  auto s = store_with(Json{{"c1", {{"logins", Json::array({login("l-a"), login("l-b")})}, {"default_login", "l-gone"}}},
                           {"c2", {{"logins", Json::array({login("l-a"), login("l-b")})}, {"default_login", "l-b"}}},
                           {"c3", {{"favorite", true}}}});
  // A full copy by value: a lookup that inserted "none" or repaired the default of c1 would make
  // the comparison at the end fail.
  const Json before = s->profiles();
  EXPECT_TRUE(logins(*s, "none").empty());
  EXPECT_EQ(get_login(*s, "none", QString("l-a")), nullptr);
  EXPECT_EQ(default_lid(*s, "none"), std::nullopt);
  EXPECT_EQ(default_lid(*s, "c3"), std::nullopt);
  EXPECT_EQ(default_lid(*s, "c1"), "l-a");  // stale default: the first login, not written back
  EXPECT_EQ(default_lid(*s, "c2"), "l-b");
  ASSERT_NE(get_login(*s, "c2", QString("l-b")), nullptr);
  // No login id means no login, even though c2 has a valid default; get_login does not fall back
  // to it.
  EXPECT_EQ(get_login(*s, "c2", std::nullopt), nullptr);
  EXPECT_EQ(get_login(*s, "c2", QString("l-x")), nullptr);
  EXPECT_EQ(s->profiles(), before);

  struct Mode {
    Json stored;
    const char* want;
  } modes[] = {{"scripting", "auto"},  {"", "auto"},         {"AUTO", "auto"},
               {"cmdline", "cmdline"}, {"manual", "manual"}, {42, "auto"}};
  // Matching is exact and case-sensitive: "AUTO" gives "auto" as the fallback, just as an unknown
  // word, an empty string or the number 42 does.
  for (const Mode& m : modes) {
    Json l = login("l-x");
    l["pw_mode"] = m.stored;
    EXPECT_EQ(mode_of(&l), m.want) << m.stored.dump();
  }
  EXPECT_EQ(mode_of(nullptr), "auto");
}

TEST_F(LoginRecords, EnsureProfileRefreshesNameAndSidAndAddsAFirstLogin) {
  auto s = store_with(Json{{"kept",
                            {{"name", "old"},
                             {"sid", "OLD"},
                             {"logins", Json::array({login("l-a", "100")})},
                             {"default_login", "l-a"},
                             {"vpn", {{"url", "x"}}}}},
                           {"empty", {{"logins", Json::array()}, {"color", "red"}}}});
  // The result is a reference, so it is read completely before the later calls add a profile to
  // the same store.
  Json& kept = ensure_profile(*s, "kept", "ERP", "PRD");
  EXPECT_EQ(kept["name"], "ERP");
  EXPECT_EQ(kept["sid"], "PRD");
  EXPECT_EQ(kept["logins"].size(), 1u);
  EXPECT_EQ(kept["default_login"], "l-a");
  EXPECT_EQ(kept["vpn"]["url"], "x");

  // One profile exists with an empty logins array, the other does not exist at all; both must end
  // up with exactly one login.
  for (const char* cid : {"empty", "new"}) {
    Json& p = ensure_profile(*s, cid, "N", "");
    ASSERT_EQ(p["logins"].size(), 1u) << cid;
    const Json& l = p["logins"][0];
    EXPECT_EQ(p["default_login"], l["id"]) << cid;
    EXPECT_EQ(l["language"], "TR");
    EXPECT_EQ(l["client"], "");
    EXPECT_EQ(l["user"], "");
    EXPECT_EQ(l["remember_pw"], false);
    EXPECT_EQ(l["pw_mode"], "auto");
  }
  EXPECT_EQ(s->profiles()["empty"]["color"], "red");
}

TEST_F(LoginRecords, MigrationConvertsOneLoginProfiles) {
  ScopedFakeCredentials fake;
  fake->put({"legacy@Kelmarin", "legacy", "secret"});
  auto s = store_with(Json{
      {"legacy",
       {{"name", "ERP"}, {"client", "100"}, {"user", "ALICE"}, {"remember_pw", true}, {"vpn", {{"url", "v"}}}}},
      {"script", {{"user", "BOB"}, {"pw_mode", "scripting"}, {"language", ""}, {"last_connected", "01.02.2024 10:00"}}},
      {"modern", {{"logins", Json::array()}, {"client", "200"}}},  // stray keys beside logins: left alone
      {"plain", {{"favorite", true}, {"links", Json::array()}}},
  });
  EXPECT_TRUE(migrate_profiles(*s));
  const Json& p = s->profiles();

  const Json& legacy = p["legacy"];
  ASSERT_EQ(legacy["logins"].size(), 1u);
  const Json& l = legacy["logins"][0];
  // The login id is generated during migration, so it is read back here to build the vault key
  // checked below.
  const QString lid = QString::fromStdString(l["id"].get<std::string>());
  EXPECT_TRUE(lid.startsWith("l-"));
  EXPECT_EQ(legacy["default_login"], l["id"]);
  // Comparing the whole object also rules out extra keys; language, pw_mode and last_connected
  // were missing from the old profile and get their defaults.
  EXPECT_EQ(l, (Json{{"id", l["id"]},
                     {"client", "100"},
                     {"user", "ALICE"},
                     {"language", "TR"},
                     {"remember_pw", true},
                     {"pw_mode", "auto"},
                     {"last_connected", ""}}));
  for (const char* k : {"client", "user", "language", "remember_pw", "pw_mode", "last_connected"})
    EXPECT_FALSE(legacy.contains(k)) << k;
  EXPECT_EQ(legacy["name"], "ERP");
  EXPECT_EQ(legacy["vpn"]["url"], "v");
  EXPECT_EQ(cred_get(pw_key("legacy", lid)), "secret");
  // The password is moved, not copied: the entry under the bare connection id is gone.
  EXPECT_FALSE(fake->get("legacy@Kelmarin"));

  const Json& sl = p["script"]["logins"][0];
  EXPECT_EQ(sl["pw_mode"], "auto");
  // A stored empty language is replaced like a missing one.
  EXPECT_EQ(sl["language"], "TR");
  EXPECT_EQ(sl["user"], "BOB");
  EXPECT_EQ(sl["last_connected"], "01.02.2024 10:00");

  EXPECT_EQ(p["modern"], (Json{{"logins", Json::array()}, {"client", "200"}}));
  // With none of the old login keys present, the profile gains no logins array.
  EXPECT_EQ(p["plain"], (Json{{"favorite", true}, {"links", Json::array()}}));

  // A second run finds nothing to do.
  const Json after = p;
  EXPECT_FALSE(migrate_profiles(*s));
  EXPECT_EQ(s->profiles(), after);
}

TEST_F(LoginRecords, MigrationWithoutStoreOrWithAFailingWrite) {
  const Json two{{"a", {{"user", "A"}, {"remember_pw", true}}}, {"b", {{"user", "B"}, {"remember_pw", true}}}};
  {
    ScopedFakeCredentials fake;
    fake->is_available = false;
    auto s = store_with(two);
    EXPECT_TRUE(migrate_profiles(*s));
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_EQ(s->profiles()["a"]["logins"][0]["remember_pw"], true);  // copied unchanged
  }
  {
    ScopedFakeCredentials fake;
    fake->put({"a@Kelmarin", "a", "pa"});
    fake->put({"b@Kelmarin", "b", "pb"});
    // Only targets starting with "a|" fail, which is the new key of a; its old target "a@Kelmarin"
    // does not match, and b is unaffected.
    fake->fails = [](CredOp op, const QString& t) { return op == CredOp::Write && t.startsWith("a|"); };
    auto s = store_with(two);
    EXPECT_TRUE(migrate_profiles(*s));
    // With no password under the new key, the flag is cleared, while the old entry survives the
    // failed move.
    EXPECT_EQ(s->profiles()["a"]["logins"][0]["remember_pw"], false);
    EXPECT_EQ(cred_get("a"), "pa");  // still under the connection id
    const Json& b = s->profiles()["b"]["logins"][0];
    // The failure for a does not stop the run: b is still converted and its password moved.
    EXPECT_EQ(b["remember_pw"], true);
    EXPECT_EQ(cred_get(pw_key("b", QString::fromStdString(b["id"].get<std::string>()))), "pb");
  }
  {
    // Remembered, but nothing stored under the connection id: nothing moved, flag kept.
    ScopedFakeCredentials fake;
    auto s = store_with(Json{{"a", {{"user", "A"}, {"remember_pw", true}}}});
    EXPECT_TRUE(migrate_profiles(*s));
    EXPECT_EQ(s->profiles()["a"]["logins"][0]["remember_pw"], true);
    EXPECT_EQ(fake->count(CredOp::Write), 0);
  }
}
