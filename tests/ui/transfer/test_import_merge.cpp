// The merge of package entries into the data file and the vault: new own connections and
// their folders, merges into known systems, login and shortcut matching, VPN details,
// passwords the vault takes or refuses, and a second import that adds nothing.
#include "app/text_util.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "data/vault.h"
#include "platform/fake/fake_credentials.h"
#include "test_support.h"
#include "ui/transfer/import_merge.h"

#include <gtest/gtest.h>

using namespace kelmarin;
using platform::fake::CredOp;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

Json J(const char* text) { return Json::parse(text); }

ExportEntry entry(const QString& name, const QString& sid, const QString& host) {
  ExportEntry e;
  e.name = name;
  e.sid = sid;
  e.spec.type = "AS";
  e.spec.host = host;
  e.spec.instance = "00";
  return e;
}

ExportLogin login(const QString& client, const QString& user, const QString& password = {}, bool is_default = false) {
  ExportLogin l;
  l.client = client;
  l.user = user;
  l.password = password;
  l.is_default = is_default;
  return l;
}

struct MergeTest : ::testing::Test {
  void SetUp() override {
    set_ui_language("en");
    store = std::make_unique<ConfigStore>(test::temp_dir() + "/data.json");
    // A landscape connection "s1" (PRD on h-prd) is known.
    known.add(spec_identity("PRD", "h-prd", ""), "s1");
  }
  ImportResult run(const std::vector<ExportEntry>& entries, const QString& policy = POLICY_MERGE,
                   const QString& parent = {}, bool vault = true) {
    ExportDocument doc;
    doc.connections = entries;
    std::vector<int> all;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) all.push_back(i);
    return merge_import(*store, known, doc, all, parent, policy, vault);
  }
  const Json& profile(const QString& cid) { return store->profiles()[to_std(cid)]; }
  // The one own connection made, by its position among the connections.
  QString own_id(std::size_t at = 0) const {
    std::size_t i = 0;
    for (auto it = store->connections().begin(); it != store->connections().end(); ++it, ++i)
      if (i == at) return to_qs(it.key());
    return {};
  }

  platform::fake::ScopedFakeCredentials creds;
  std::unique_ptr<ConfigStore> store;
  IdentityIndex known;
};

TEST_F(MergeTest, KnownSystemMergesCopiesOrSkipsByPolicy) {
  ExportEntry e = entry("Prod", " prd ", "H-PRD ");  // blanks and case fold away
  e.logins = {login("100", "anna")};
  {
    const ImportResult r = run({e});
    EXPECT_EQ(std::tuple(r.created, r.updated, r.skipped), std::tuple(0, 1, 0));
    EXPECT_TRUE(store->connections().empty());
    const Json& p = profile("s1");
    EXPECT_EQ(p["name"], "Prod");
    EXPECT_EQ(p["sid"], " PRD ");  // upper-cased, not trimmed
    ASSERT_EQ(p["logins"].size(), 1u);
    EXPECT_EQ(p["logins"][0]["user"], "ANNA");
    EXPECT_EQ(p["default_login"], p["logins"][0]["id"]);
  }
  {
    const ImportResult r = run({e}, POLICY_SKIP);
    EXPECT_EQ(std::tuple(r.created, r.updated, r.skipped), std::tuple(0, 0, 1));
    EXPECT_TRUE(store->connections().empty());
  }
  {
    const ImportResult r = run({e}, POLICY_COPY);
    EXPECT_EQ(std::tuple(r.created, r.updated, r.skipped), std::tuple(1, 0, 0));
    const QString cid = own_id();
    EXPECT_TRUE(cid.startsWith("c-") && cid.size() == 14) << cid.toStdString();
    EXPECT_EQ(store->connections()[to_std(cid)],
              J(R"({"type": "AS", "host": "H-PRD ", "instance": "00", "port": "", "group": "", "router": "",
                    "conn_string": "", "name": "Prod", "sid": " PRD ", "folder": "Kelmarin Connections"})"));
  }
}

TEST_F(MergeTest, EntriesOfOneSystemAndConnectionsMadeDuringTheRun) {
  // Two unknown entries of one system both become new connections; two known ones both merge.
  const ImportResult a = run({entry("A", "DEV", "h-dev"), entry("A again", "DEV", "h-dev")});
  EXPECT_EQ(std::tuple(a.created, a.updated), std::tuple(2, 0));
  EXPECT_EQ(store->connections().size(), 2u);
  const ImportResult b = run({entry("P", "PRD", "h-prd"), entry("P2", "PRD", "h-prd")});
  EXPECT_EQ(std::tuple(b.created, b.updated), std::tuple(0, 2));
  // The empty name falls back to the SID.
  run({entry("", "qas", "h-qas")});
  EXPECT_EQ(store->connections()[to_std(own_id(2))]["name"], "QAS");
}

TEST_F(MergeTest, FolderOfANewConnection) {
  const struct {
    QString parent, folder, text;
  } cases[] = {
      {"", "", "Kelmarin Connections"},
      {"Team", "", "Team"},
      {"", "ACME / PRD", "ACME / PRD"},
      {"Team", "ACME / PRD", "Team / ACME / PRD"},
  };
  std::size_t at = 0;
  for (const auto& c : cases) {
    ExportEntry e = entry("X", "NEW", "h-new");
    e.folder = c.folder;
    run({e}, POLICY_MERGE, c.parent);
    EXPECT_EQ(to_qs(store->connections()[to_std(own_id(at++))]["folder"].get<std::string>()), c.text);
  }
}

TEST_F(MergeTest, LoginsMatchByClientAndCaseFoldedUser) {
  store->profiles()["s1"] = J(R"({"favorite": true, "color": "teal", "default_login": "l-keep", "logins": [
      {"id": "l-blank", "client": "", "user": ""},
      {"id": "l-keep", "client": "100", "user": "anna", "language": "DE", "pw_mode": "manual",
       "remember_pw": false, "last_ts": "2026-01-01T08:00:00", "last_fail_ts": "x"},
      {"id": "l-noclient", "user": "ZED"},
      {"id": "l-other", "client": "200", "user": "OTTO"}]})");
  ExportEntry e = entry("Prod", "PRD", "h-prd");
  e.logins = {login("100", "Anna"), login("", "zed"), login("300", "new")};
  e.logins[2].language = "";
  run({e});
  const Json& p = profile("s1");
  ASSERT_EQ(p["logins"].size(), 4u);  // the blank login is gone, one is added
  const Json& kept = p["logins"][0];
  EXPECT_EQ(kept["id"], "l-keep");
  EXPECT_EQ(kept["user"], "ANNA");
  EXPECT_EQ(kept["language"], "DE");  // no language in the package: its own stays
  EXPECT_EQ(kept["pw_mode"], "manual");
  EXPECT_EQ(kept["last_ts"], "2026-01-01T08:00:00");
  EXPECT_EQ(kept["last_fail_ts"], "x");  // no password came with it
  EXPECT_EQ(p["logins"][1]["id"], "l-noclient");  // an absent client is an empty one
  EXPECT_EQ(p["logins"][2]["id"], "l-other");
  EXPECT_EQ(p["logins"][3]["user"], "NEW");
  EXPECT_EQ(p["logins"][3]["language"], "EN");
  EXPECT_EQ(p["default_login"], "l-keep");
  EXPECT_EQ(p["favorite"], true);
  EXPECT_EQ(p["color"], "teal");
}

TEST_F(MergeTest, DefaultLoginAndTheLoginOfAnEntryWithoutLogins) {
  ExportEntry e = entry("N", "NEW", "h-new");
  e.logins = {login("1", "A"), login("2", "B", {}, true), login("3", "C", {}, true), login("4", "D")};
  run({e});
  const Json& p = profile(own_id());
  EXPECT_EQ(p["default_login"], p["logins"][2]["id"]);  // the last marked one wins

  run({entry("M", "NEW2", "h-new2")});
  const Json& q = profile(own_id(1));
  ASSERT_EQ(q["logins"].size(), 1u);
  EXPECT_EQ(q["logins"][0]["language"], "TR");
  EXPECT_EQ(q["default_login"], q["logins"][0]["id"]);

  // A known profile holding only a blank login loses it and gets a fresh one.
  store->profiles()["s1"] = J(R"({"logins": [{"id": "l-blank", "client": "", "user": ""}], "default_login": "l-blank"})");
  run({entry("P", "PRD", "h-prd")});
  ASSERT_EQ(profile("s1")["logins"].size(), 1u);
  EXPECT_NE(profile("s1")["logins"][0]["id"], "l-blank");
  EXPECT_EQ(profile("s1")["default_login"], profile("s1")["logins"][0]["id"]);
}

TEST_F(MergeTest, VpnAndShortcuts) {
  store->profiles()["s1"] = J(R"({"vpn": {"client": "forti", "url": "vpn.example", "user": "me", "group": "",
      "notes": ""}, "links": [{"id": "k-1", "type": "web", "name": "Portal", "url": "https://p", "user": "u"}]})");
  ExportEntry e = entry("P", "PRD", "h-prd");
  e.vpn.password = "vpn-secret";  // a VPN record of only a password
  ExportLink same{"web", "", "https://p", "", "link-secret"};
  ExportLink blank{"web", "Blank", "   ", "", "x"};
  ExportLink rdp{"", "Box", "rdp-host", "", ""};
  e.links = {same, blank, rdp};
  run({e});
  const Json& p = profile("s1");
  EXPECT_EQ(p["vpn"]["client"], "forti");
  EXPECT_EQ(cred_get(vpn_key("s1")), "vpn-secret");
  ASSERT_EQ(p["links"].size(), 2u);
  EXPECT_EQ(p["links"][0]["id"], "k-1");
  EXPECT_EQ(p["links"][0]["name"], "Portal");  // no name in the package: its own stays
  EXPECT_EQ(p["links"][0]["user"], "u");
  EXPECT_EQ(cred_get(link_key("s1", "k-1")), "link-secret");
  EXPECT_EQ(p["links"][1]["type"], "web");  // no type: a web shortcut
  EXPECT_EQ(p["links"][1]["url"], "rdp-host");

  // Any other VPN value replaces the record whole.
  ExportEntry f = entry("P", "PRD", "h-prd");
  f.vpn.url = "other.example";
  run({f});
  EXPECT_EQ(profile("s1")["vpn"], J(R"({"client": "", "url": "other.example", "user": "", "group": "", "notes": ""})"));
}

TEST_F(MergeTest, PasswordsGoToTheVaultAndRefusedOnesAreKept) {
  ExportEntry e = entry("N", "NEW", "h-new");
  e.logins = {login("100", "ann", "pw-ann"), login("200", "bob", "pw-bob")};
  e.logins[0].initial = true;
  // Refuse the second login's password only.
  int writes = 0;
  creds->fails = [&writes](CredOp op, const QString&) { return op == CredOp::Write && ++writes == 2; };
  const ImportResult r = run({e});
  const QString cid = own_id();
  const Json& ann = profile(cid)["logins"][0];
  const Json& bob = profile(cid)["logins"][1];
  EXPECT_EQ(cred_get(pw_key(cid, to_qs(ann["id"].get<std::string>()))), "pw-ann");
  EXPECT_EQ(ann["remember_pw"], true);
  EXPECT_EQ(ann["initial_pw"], true);
  EXPECT_EQ(bob["remember_pw"], false);  // the marks stay as they were
  EXPECT_FALSE(bob.contains("initial_pw"));
  EXPECT_FALSE(r.vault_error.isEmpty());
  EXPECT_EQ(r.kept_passwords, (QHash<QString, QString>{{pw_key(cid, to_qs(bob["id"].get<std::string>())), "pw-bob"}}));

  // Without a credential store nothing is stored and nothing is reported.
  creds->fails = {};
  const ImportResult none = run({e}, POLICY_COPY, {}, false);
  EXPECT_TRUE(none.vault_error.isEmpty());
  EXPECT_TRUE(none.kept_passwords.isEmpty());
  EXPECT_EQ(profile(own_id(1))["logins"][0]["remember_pw"], false);
}

TEST_F(MergeTest, ASecondMergeAddsNothing) {
  ExportEntry e = entry("P", "PRD", "h-prd");
  e.logins = {login("100", "anna")};
  e.vpn.client = "forti";
  e.links = {{"fiori", "Launchpad", "https://flp", "", ""}};
  run({e});
  const Json once = store->profiles();
  run({e});
  EXPECT_EQ(store->profiles(), once);
  EXPECT_TRUE(store->connections().empty());
}

}  // namespace
