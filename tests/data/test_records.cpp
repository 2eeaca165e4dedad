/*
 * Feeds small JSON values, many of them malformed, to the record wrappers and helpers and compares
 * what they read back. The wrappers take untrusted shapes without throwing: an absent or wrongly
 * typed member reads as a default, and the tests pin which default. Ids, labels and folder paths
 * are derived from the same records, so their exact text is pinned too. Tests that expect visible
 * texts build an EnglishTexts first, because those texts depend on a language shared by the whole
 * process.
 */
#include "data/records.h"

#include "app/constants.h"
#include "app/texts.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kelmarin;

namespace {
// Nothing switches the language back on destruction, so English stays set for tests that run later
// in the same process.
struct EnglishTexts {
  EnglishTexts() { set_ui_language(QStringLiteral("en")); }
};
}  // namespace

TEST(Records, IdsHaveTheirForms) {
  // The anchors fix the length as well as the alphabet: an eleventh digit or an uppercase A to F
  // fails the match.
  const QRegularExpression login(QStringLiteral("^l-[0-9a-f]{10}$"));
  const QRegularExpression link(QStringLiteral("^k-[0-9a-f]{10}$"));
  const QRegularExpression conn(QStringLiteral("^c-[0-9a-f]{12}$"));
  EXPECT_TRUE(link.match(new_link_id()).hasMatch());
  EXPECT_TRUE(conn.match(new_connection_id()).hasMatch());
  const Json a = new_login();
  const Json b = new_login(QStringLiteral("EN"));
  EXPECT_TRUE(login.match(QString::fromStdString(a["id"])).hasMatch());
  EXPECT_NE(a["id"], b["id"]);
  std::vector<std::string> keys;
  // The expected order is not alphabetical, so this holds only while Json keeps insertion order; a
  // sorting type would put "client" first.
  for (auto it = a.begin(); it != a.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"id", "client", "user", "language", "remember_pw", "pw_mode", "last_connected"}));
  EXPECT_EQ(a["language"], "TR");
  EXPECT_EQ(b["language"], "EN");
  EXPECT_EQ(a["remember_pw"], false);
}

TEST(Records, LoginLabel) {
  EnglishTexts en;
  const QString sep = QStringLiteral(" \u00B7 ");
  EXPECT_EQ(login_label(Json::parse(R"({"client": "100", "language": "EN"})")),
            QStringLiteral("100") + sep + QStringLiteral("(no user)") + sep + QStringLiteral("EN"));
  // Absent client and language turn into dashes of their usual widths, three and two.
  EXPECT_EQ(login_label(Json::object()), QStringLiteral("---") + sep + QStringLiteral("(no user)") + sep + "--");
  // The client keeps its leading blank, while a language stored as the number 7 counts as absent.
  EXPECT_EQ(login_label(Json::parse(R"({"client": " 1", "user": "ab", "language": 7})")),
            QStringLiteral(" 1") + sep + QStringLiteral("ab") + sep + "--");
  EXPECT_EQ(login_label(Json("not a record")), QStringLiteral("---") + sep + "(no user)" + sep + "--");
}

TEST(Records, FolderPaths) {
  EnglishTexts en;
  const QStringList def{QStringLiteral("Kelmarin Connections")};
  EXPECT_EQ(split_folder(QString()), def);
  EXPECT_EQ(split_folder(std::nullopt), def);
  // Splitting leaves nothing but blank pieces, which are dropped, so the result is the same
  // default as for no text at all.
  EXPECT_EQ(split_folder(QStringLiteral(" / // ")), def);
  EXPECT_EQ(split_folder(QStringLiteral("SAP/ ERP /Prod")), (QStringList{"SAP", "ERP", "Prod"}));
  EXPECT_EQ(split_folder(QStringLiteral("A//B/")), (QStringList{"A", "B"}));
  // The white space of earlier versions: the unit separator of folder keys counts too.
  EXPECT_EQ(split_folder(QStringLiteral("\x1f"
                                        "A\x1c/\tB\u00a0")),
            (QStringList{"A", "B"}));
  EXPECT_EQ(folder_label(no_folder_path()), QStringLiteral("Other"));
  EXPECT_EQ(folder_label({"SAP", "ERP"}), QStringLiteral("SAP / ERP"));
  // An empty path stays empty here; the default folder comes in only when text is split.
  EXPECT_EQ(folder_label({}), QString());
  const QString key = folder_key({"SAP", "ERP"});
  // The key joins with the unit separator instead of a slash, and folder_path_of_key splits at it
  // again.
  EXPECT_EQ(key, QStringLiteral("SAP") + QChar(0x1F) + QStringLiteral("ERP"));
  EXPECT_EQ(folder_path_of_key(key), (QStringList{"SAP", "ERP"}));
  EXPECT_EQ(CustomConnection(Json::parse(R"({"folder": "A / B"})")).folder_path(), (QStringList{"A", "B"}));
}

TEST(Records, LogonMethodReadsAsOneOfThree) {
  const struct {
    Json stored;
    // The match is exact and case-sensitive: "MANUAL", an unknown word, a number and null all read
    // as "auto".
    const char* mode;
  } cases[] = {{"auto", "auto"},   {"cmdline", "cmdline"}, {"manual", "manual"}, {"scripting", "auto"},
               {"MANUAL", "auto"}, {"", "auto"},           {3, "auto"},          {nullptr, "auto"}};
  for (const auto& c : cases)
    EXPECT_EQ(Login(Json{{"pw_mode", c.stored}}).pw_mode(), QString::fromLatin1(c.mode)) << c.stored.dump();
  EXPECT_EQ(Login().pw_mode(), QStringLiteral("auto"));
}

TEST(Records, DefaultLogin) {
  const Json logins = Json::parse(R"([{"id": "l-1"}, {"id": "l-2"}])");
  EXPECT_EQ(Profile(Json{{"logins", logins}, {"default_login", "l-2"}}).effective_default_login()->id(), "l-2");
  // An id that matches no login falls back to the first login in the list.
  EXPECT_EQ(Profile(Json{{"logins", logins}, {"default_login", "l-gone"}}).effective_default_login()->id(), "l-1");
  EXPECT_EQ(Profile(Json{{"logins", logins}}).effective_default_login()->id(), "l-1");
  // Without logins there is nothing to fall back to, so the result is empty even though an id is
  // stored.
  EXPECT_FALSE(Profile(Json{{"default_login", "l-1"}}).effective_default_login());
}

TEST(Records, WronglyTypedMembersReadAsDefaults) {
  const Profile p(Json::parse(R"({"name": 5, "sid": null, "logins": "x", "vpn": [1], "links": {"a": 1},
                                  "favorite": "yes", "color": ["red"], "default_login": {}})"));
  EXPECT_EQ(p.name(), QString());
  EXPECT_EQ(p.sid(), QString());
  EXPECT_TRUE(p.logins().empty());
  EXPECT_EQ(p.vpn().client(), QString());
  EXPECT_TRUE(p.links().empty());
  EXPECT_FALSE(p.favorite());
  EXPECT_EQ(p.color(), QString());
  EXPECT_FALSE(p.effective_default_login());

  const Profile mixed(Json::parse(R"({"logins": ["junk", {"id": "l-1", "user": "U", "remember_pw": 1,
                                      "initial_pw": "no", "last_fail_ts": ""}]})"));
  // Stops the test here on a mismatch, since the indexing below would run past the end.
  ASSERT_EQ(mixed.logins().size(), 2u);
  // The junk element is not skipped: it becomes a login with an empty id, so positions still match
  // the stored array.
  EXPECT_EQ(mixed.logins()[0].id(), QString());
  const Login l = mixed.logins()[1];
  EXPECT_EQ(l.user(), QStringLiteral("U"));
  // A number such as 1 counts as true, whereas the texts "yes" and "no" both read as false.
  EXPECT_TRUE(l.remember_pw());
  EXPECT_FALSE(l.initial_pw());
  EXPECT_TRUE(l.has_failure_mark()) << "present, even empty";
  EXPECT_FALSE(Login(Json::parse(R"({"id": "l-1"})")).has_failure_mark());

  const Link k(Json::parse(R"({"id": "k-1", "type": "rdp", "name": "N", "url": "h:3389", "user": 1})"));
  EXPECT_EQ(k.type(), QStringLiteral("rdp"));
  EXPECT_EQ(k.url(), QStringLiteral("h:3389"));
  EXPECT_EQ(k.user(), QString());
}

TEST(Records, SettingsTableDefaults) {
  EXPECT_EQ(setting_default("ui_lang"), "system");
  EXPECT_EQ(setting_default("pw_length"), PW_LENGTH_DEFAULT);
  EXPECT_EQ(setting_default("folder_colors"), Json::object());
  EXPECT_EQ(setting_default("rdp_hosts"), Json::array());
  EXPECT_EQ(setting_default("open_folders"), "") << "absent by default";
  // An unknown key gives the same empty text as "open_folders", so the returned value alone cannot
  // tell them apart.
  EXPECT_EQ(setting_default("no_such_key"), "");
  // Adding or removing a setting means changing this count as well.
  EXPECT_EQ(settings_table().size(), 23u);
}
