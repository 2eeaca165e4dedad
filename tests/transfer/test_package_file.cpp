// Package files: what build_export puts where, the file form byte for byte, the checks of
// the reader, the lenient reading of odd members, and the atomic write.
#include "transfer/package_file.h"

#include "app/constants.h"
#include "app/json_util.h"
#include "test_support.h"
#include "transfer/package_lock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace kelmarin {
namespace {

using json = nlohmann::ordered_json;

// The letter outside ASCII makes locking and unlocking agree on how the passphrase is encoded.
const QString kPass = QStringLiteral("Geheimnis ü");

// Gathers the writer's edge cases in one entry: text outside ASCII, empty fields, the initial mark
// with and without a password, and a link that is dropped. The tests address its logins and links
// by index, so their order matters.
ExportEntry prd_entry() {
  ExportEntry e;
  e.name = QStringLiteral("PRD – Ürün");
  e.folder = QStringLiteral("ACME / PRD");
  e.sid = QStringLiteral("PRD");
  e.spec.type = QStringLiteral("AS");
  e.spec.host = QStringLiteral("sap-prd.example");
  e.spec.instance = QStringLiteral("00");
  e.snc = true;
  e.logins = {
      {"100", "MÜLLER", "DE", "auto", true, true, "geheim"},
      {"200", "", "", "", false, false, ""},
      {"300", "NEU", "EN", "manual", false, true, ""},  // initial, but no password to lock
  };
  // The notes hold a line break, a tab, quotes, a backslash and a control character, each of which
  // JSON must escape.
  e.vpn = {"FortiClient", "vpn.example", "u", "", QStringLiteral("line1\nline2\t\"q\" \\ \x01"), "vpnpass"};
  e.links = {
      {"web", "Blank", " \t", "", "skipped-pw"},  // no address: not written
      {"fiori", "Launchpad", "https://x/fiori", "u1", "lpw"},
      {"rdp", "RDP", "host1", "", ""},
  };
  return e;
}

// The positions matter: 0 has passwords of every kind, 1 has only a VPN password, and 2 is empty
// and so must appear in no password map.
std::vector<ExportEntry> sample_entries() {
  ExportEntry dev;
  dev.name = QStringLiteral("DEV");
  dev.sid = QStringLiteral("DEV");
  dev.vpn.password = QStringLiteral("only-pw");  // a VPN record holding just its password
  return {prd_entry(), dev, ExportEntry{}};
}

// Pins the two members that change with the clock and the program version, so that the rest can be
// compared byte for byte.
ExportDocument fixed_time(ExportDocument doc) {
  doc.created = QStringLiteral("2024-05-06T07:08:09");
  doc.app = QStringLiteral("Kelmarin 0.9.9");
  return doc;
}

QByteArray golden() { return test::read_file(test::fixtures_dir() + "/transfer/golden_package.kelmarin"); }

// Returns the refusal's message, or the word "read" when parsing succeeds, so that one string
// comparison covers both outcomes. An exception of another type is not caught and fails the test.
QString read_error(const QByteArray& bytes) {
  try {
    parse_export(bytes);
  } catch (const PackageError& e) {
    return e.message();
  }
  return QStringLiteral("read");
}

TEST(PackageFile, ExportWithoutPassphraseMatchesTheGoldenFileAndHoldsNoPassword) {
  const ExportDocument built = build_export(sample_entries(), QStringLiteral("ACME / PRD"));
  EXPECT_EQ(built.app, APP_NAME + " " + APP_VERSION);
  // The time of the export is not known in advance, so only its form is checked.
  EXPECT_TRUE(QDateTime::fromString(built.created, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).isValid())
      << built.created.toStdString();
  EXPECT_TRUE(built.secrets.is_null());

  const ExportDocument doc = fixed_time(built);
  const QByteArray bytes = export_bytes(doc, "\n");
  EXPECT_EQ(bytes.toStdString(), golden().toStdString());
  // The line break inside the notes is written as an escape, so only the line ends of the layout
  // differ between the two forms.
  EXPECT_EQ(export_bytes(doc, "\r\n"), QByteArray(golden()).replace("\n", "\r\n"));
  // Besides the passwords, two member names must be missing: "initial", as no password is locked
  // here, and "snc", which is not exported although the first entry sets it.
  for (const char* secret : {"geheim", "vpnpass", "only-pw", "lpw", "skipped-pw", "initial", "snc"})
    EXPECT_FALSE(bytes.contains(secret)) << secret;
}

TEST(PackageFile, PassphraseLocksEveryPasswordAtItsWrittenPosition) {
  const ExportDocument doc = build_export(sample_entries(), QStringLiteral("ACME / PRD"), kPass);
  ASSERT_TRUE(doc.secrets.is_object());
  // The fiori link is the second handed link but the first written one.
  EXPECT_EQ(json_text(unlock_secrets(doc.secrets, kPass)),
            R"({"0": {"logins": {"0": "geheim"}, "vpn": "vpnpass", "links": {"0": "lpw"}}, "1": {"vpn": "only-pw"}})");

  const ExportEntry& prd = doc.connections[0];
  EXPECT_TRUE(prd.logins[0].initial);   // initial and locked
  EXPECT_FALSE(prd.logins[2].initial);  // initial, but nothing locked
  ASSERT_EQ(prd.links.size(), 2u);
  EXPECT_EQ(prd.links[0].name, "Launchpad");

  const QByteArray bytes = export_bytes(doc, "\n");
  // Two logins came in marked initial, but the mark is written only for the one whose password is
  // locked.
  EXPECT_EQ(bytes.count("\"initial\": true"), 1);
  for (const char* secret : {"geheim", "vpnpass", "only-pw", "lpw", "skipped-pw"})
    EXPECT_FALSE(bytes.contains(secret)) << secret;
  // Only the secrets member differs from the export without passphrase (and the mark).
  json clear = export_json(fixed_time(doc));
  clear["secrets"] = nullptr;
  clear["connections"][0]["logins"][0].erase("initial");
  EXPECT_EQ(json_text(clear, JsonLayout::lines(2)), golden().toStdString());
}

// Without a password to protect, the secrets stay null even though a passphrase is given, and the
// first login loses its initial mark because its password was cleared.
TEST(PackageFile, PassphraseWithoutPasswordsLocksNothing) {
  ExportEntry e = prd_entry();
  for (auto& l : e.logins) l.password.clear();
  for (auto& k : e.links) k.password.clear();
  e.vpn.password.clear();
  const ExportDocument doc = build_export({e}, QString(), kPass);
  EXPECT_TRUE(doc.secrets.is_null());
  EXPECT_FALSE(doc.connections[0].logins[0].initial);
}

TEST(PackageFile, BuildWriteReadUnlockMergeGivesThePasswordsBack) {
  const std::vector<ExportEntry> entries = sample_entries();
  // The space and the letter outside ASCII also put the file name handling to the test.
  const QString path = test::temp_dir() + "/round trip ü.kelmarin";
  write_export(path, build_export(entries, QStringLiteral("T"), kPass));
  ExportDocument doc = read_export(path);
  EXPECT_EQ(doc.title, "T");
  EXPECT_EQ(doc.version, 1);
  // Up to here the passwords exist only in the locked secrets; merging puts each back at the
  // position it was written under.
  merge_secrets(doc, unlock_secrets(doc.secrets, kPass));

  ASSERT_EQ(doc.connections.size(), 3u);
  const ExportEntry& prd = doc.connections[0];
  EXPECT_EQ(prd.name, entries[0].name);
  EXPECT_EQ(prd.spec, entries[0].spec);
  // The entry went in with snc set; as the file does not carry it, it comes back false.
  EXPECT_FALSE(prd.snc);
  ASSERT_EQ(prd.logins.size(), 3u);
  EXPECT_EQ(prd.logins[0], (ExportLogin{"100", "MÜLLER", "DE", "auto", true, true, "geheim"}));
  EXPECT_EQ(prd.logins[1].password, "");
  // Went in marked initial but without a password, so the mark was not written and reads as false.
  EXPECT_EQ(prd.logins[2], (ExportLogin{"300", "NEU", "EN", "manual", false, false, ""}));
  EXPECT_EQ(prd.vpn.notes, entries[0].vpn.notes);
  EXPECT_EQ(prd.vpn.password, "vpnpass");
  ASSERT_EQ(prd.links.size(), 2u);
  // This was the second link handed in. The one without an address was dropped on writing, so this
  // one moved to index 0 and its password had to follow.
  EXPECT_EQ(prd.links[0], (ExportLink{"fiori", "Launchpad", "https://x/fiori", "u1", "lpw"}));
  EXPECT_EQ(prd.links[1].password, "");
  EXPECT_EQ(doc.connections[1].vpn.password, "only-pw");
  // A record with nothing but a password is still written as a VPN record, while the empty third
  // entry gets none.
  EXPECT_TRUE(doc.connections[1].vpn.present);
  EXPECT_FALSE(doc.connections[2].vpn.present);
}

TEST(PackageFile, ReaderRefusals) {
  const QByteArray ok = R"({"format": "kelmarin", "connections": []})";
  const QString not_ours = NOT_A_PACKAGE;
  // All of these are well-formed JSON. They fail on the format's exact spelling and type, on an
  // array at the top, on connections that are no array, or on a list without a single object in
  // it.
  const std::vector<std::pair<QByteArray, QString>> cases = {
      {R"({"format": "KELMARIN", "connections": []})", not_ours},
      {R"([{"format": "kelmarin", "connections": []}])", not_ours},
      {R"({"format": "kelmarin", "connections": {}})", not_ours},
      {R"({"connections": []})", not_ours},
      {R"({"format": ["kelmarin"], "connections": []})", not_ours},
      {R"({"format": "kelmarin", "connections": [1, "x", null, []]})", not_ours},  // nothing usable
  };
  for (const auto& [bytes, error] : cases) EXPECT_EQ(read_error(bytes), error) << bytes.toStdString();

  // Not JSON, not UTF-8, or with a byte-order mark: the reader's own message.
  for (const QByteArray& bytes :
       {QByteArray("\xEF\xBB\xBF") + ok, QByteArray(R"({"format": "kelmarin", )"),
        QByteArray(R"({"format": "kelmarin", "connections": [], "title": "\xff"})"), QByteArray("\xff\xfe\x00x", 4),
        QByteArray()}) {
    const QString error = read_error(bytes);
    // A byte that is no UTF-8 is named, not shown as a replacement mark.
    EXPECT_FALSE(error.contains(QChar::ReplacementCharacter)) << error.toStdString();
    // These inputs must be refused, yet not as a foreign file, and the JSON library's own
    // exception tag must not show in the message.
    EXPECT_NE(error, "read") << bytes.toStdString();
    EXPECT_NE(error, not_ours) << bytes.toStdString();
    EXPECT_FALSE(error.contains("json.exception")) << error.toStdString();
  }
  // A file that cannot be opened raises the same exception type as one with bad content, so
  // callers need to catch only one.
  EXPECT_THROW(read_export(test::temp_dir() + "/missing.kelmarin"), PackageError);

  // Neither version, app nor created is checked.
  for (const QByteArray& bytes : {ok, QByteArray(R"({"format": "kelmarin", "version": 2, "connections": [], "x": 1})")})
    EXPECT_EQ(read_error(bytes), "read") << bytes.toStdString();
}

TEST(PackageFile, DeepNestingIsRefusedBeforeItCanOverflowTheStack) {
  const auto with_secrets = [](int depth) {
    // Brackets inside a string, an escaped quote among them, are no nesting.
    return R"({"format": "kelmarin", "title": "\"[[[[[[[[[[[[", "connections": [{}], "secrets": )" +
           QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
  };
  // The object around the brackets takes up one level, so this depth just reaches the limit and is
  // accepted. Counting the brackets in the title as well would push it over.
  EXPECT_EQ(parse_export(with_secrets(PACKAGE_MAX_NESTING - 1)).title, "\"[[[[[[[[[[[[");
  // One level more is the smallest depth refused; 200,000 is deep enough to endanger a parser that
  // recurses per bracket.
  for (const int depth : {PACKAGE_MAX_NESTING, 200000}) {
    const QString error = read_error(with_secrets(depth));
    // Checking the wording shows that the depth check refused the input, not some other parse
    // error.
    EXPECT_TRUE(error.contains("nested")) << depth << " " << error.toStdString();
  }
}

TEST(PackageFile, OddMembersReadAsEmptyAndKeepTheirPositions) {
  ExportDocument doc = parse_export(R"({"format": "kelmarin", "title": 5, "secrets": "junk", "connections": [
      7,
      {"name": 7, "sid": null, "spec": [], "logins": [3, {"user": "U", "default": "yes", "initial": 1}],
       "vpn": "x", "links": {"a": 1}},
      {"logins": "no", "vpn": {"notes": {}}, "links": [null, {"url": "u", "type": false}]}]})");
  // The bare 7 is kept as an empty connection. Dropping it would shift the later ones, and
  // passwords, which are assigned by index, would land in the wrong connection.
  ASSERT_EQ(doc.connections.size(), 3u);
  EXPECT_EQ(doc.connections[0], ExportEntry{});
  // A number where text is expected is taken as its text, while null, as in the second
  // connection's sid, reads as empty.
  EXPECT_EQ(doc.title, "5");
  // The reader passes the secrets on as they are, without checking their shape.
  EXPECT_EQ(doc.secrets, "junk");
  const ExportEntry& second = doc.connections[1];
  EXPECT_EQ(second.name, "7");
  EXPECT_EQ(second.sid, "");
  ASSERT_EQ(second.logins.size(), 2u);
  EXPECT_EQ(second.logins[0], ExportLogin{});
  // "yes" and 1 are not JSON booleans, so both flags read as false.
  EXPECT_EQ(second.logins[1], (ExportLogin{"", "U", "", "", false, false, ""}));
  EXPECT_EQ(second.vpn, ExportVpn{});
  EXPECT_TRUE(second.links.empty());
  const ExportEntry& third = doc.connections[2];
  EXPECT_TRUE(third.logins.empty());
  // An object counts as a VPN record even when nothing in it is usable, unlike the string in the
  // second connection.
  EXPECT_TRUE(third.vpn.present);
  ASSERT_EQ(third.links.size(), 2u);
  EXPECT_EQ(third.links[1], (ExportLink{"", "", "u", "", ""}));

  // Unlocked maps of other shapes put nothing anywhere, and crash nothing.
  for (const char* map : {R"([1, 2])", R"("text")", R"({"1": "x", "2": []})",
                          R"({"1": {"logins": ["a", "b"], "vpn": 5, "links": {"0": 9}}})",
                          R"({"2": {"logins": {"0": "pw"}, "vpn": "", "links": {"0": "", "-1": "x", "01": "y"}}})",
                          R"({"02": {"vpn": "x"}, "+2": {"vpn": "x"}, " 2": {"vpn": "x"}, "2.0": {"vpn": "x"}})",
                          R"({"18446744073709551618": {"vpn": "x"}, "2": {"links": {"1e0": "x", "1 ": "y"}}})",
                          R"({"5": {"vpn": "far away"}})"}) {
    // Each map gets a fresh copy, so an effect of one cannot hide in the next. Only a plain
    // decimal index counts as a key: "01", "+2", " 2", "2.0" and "1e0" match nothing.
    // 18446744073709551618 is 2^64 + 2 and would turn into 2 if a 64-bit conversion were allowed
    // to wrap.
    ExportDocument copy = doc;
    merge_secrets(copy, json::parse(map));
    EXPECT_EQ(copy.connections, doc.connections) << map;
  }
  merge_secrets(doc,
                json::parse(R"({"1": {"logins": {"1": "pw1", "0": "pw0"}}, "2": {"vpn": "v", "links": {"1": "k"}}})"));
  // Login 0 was the bare number 3 in the file; it reads as an empty login but still takes the
  // password meant for its position.
  EXPECT_EQ(doc.connections[1].logins[0].password, "pw0");
  EXPECT_EQ(doc.connections[1].logins[1].password, "pw1");
  EXPECT_EQ(doc.connections[2].vpn.password, "v");
  EXPECT_EQ(doc.connections[2].links[1].password, "k");
  EXPECT_EQ(merge_secrets(doc, json()).connections.size(), 3u);  // none: unchanged
}

TEST(PackageFile, WideMapsUnlockAndMergeInLinearTime) {
  // 200,000 connections with a login password each, the first of them with 200,000 logins:
  // searched member by member, unlocking and merging such a package took about a minute.
  constexpr std::size_t kWide = 200'000;
  // One login is opened here and the loop adds 199,999 more, which makes 200,000.
  std::string package = R"({"format": "kelmarin", "connections": [{"logins": [{})";
  for (std::size_t j = 1; j < kWide; ++j) package += ", {}";
  package += "]}";
  for (std::size_t i = 1; i < kWide; ++i) package += R"(, {"logins": [{}]})";
  package += "]}";
  // The first connection's passwords in reverse order: positions count, not member order.
  std::string map = R"({"0": {"logins": {)";
  // The test comes before the decrement, so the body sees 199999 down to 0 and the unsigned
  // counter never wraps inside it. The first key written is the highest, which is why that one
  // goes without a leading comma.
  for (std::size_t j = kWide; j-- > 0;)
    map += (j + 1 == kWide ? "\"" : ", \"") + std::to_string(j) + "\": \"a" + std::to_string(j) + "\"";
  map += "}}";
  for (std::size_t i = 1; i < kWide; ++i)
    map += ", \"" + std::to_string(i) + R"(": {"logins": {"0": "p)" + std::to_string(i) + "\"}}";
  map += "}";

  ExportDocument doc = parse_export(QByteArray::fromStdString(package));
  // The secrets are locked directly, not through build_export, so that the map keeps its reversed
  // member order.
  doc.secrets = lock_secrets(parse_ordered_json(map), kPass);
  merge_secrets(doc, unlock_secrets(doc.secrets, kPass));
  ASSERT_EQ(doc.connections.size(), kWide);
  ASSERT_EQ(doc.connections[0].logins.size(), kWide);
  std::size_t with_password = 0;
  for (const ExportEntry& e : doc.connections)
    for (const ExportLogin& l : e.logins) with_password += l.password.isEmpty() ? 0 : 1;
  // 200,000 passwords in the first connection and one in each of the other 199,999 make 399,999,
  // which is 2 * 200,000 - 1.
  EXPECT_EQ(with_password, 2 * kWide - 1);
  EXPECT_EQ(doc.connections[0].logins[0].password, "a0");
  EXPECT_EQ(doc.connections[0].logins[kWide - 1].password, "a199999");
  EXPECT_EQ(doc.connections[1].logins[0].password, "p1");
  EXPECT_EQ(doc.connections[kWide - 1].logins[0].password, "p199999");
}

TEST(PackageFile, WriteReplacesWholeAndLeavesNoTemporaryFile) {
  const QString dir = test::temp_dir();
  const QString path = dir + "/pkg.kelmarin";
  // The old content is plain filler of 100,000 bytes, so any of it left behind would show in the
  // comparison below.
  test::write_file(path, QByteArray(100000, 'x'));
  const ExportDocument doc = fixed_time(build_export(sample_entries(), QStringLiteral("ACME / PRD")));
  write_export(path, doc);
  EXPECT_EQ(test::read_file(path), export_bytes(doc, platform_newline()));
  // Hidden files are listed too, since a leftover temporary file could be one.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"pkg.kelmarin"});

  // A path without a folder names the current one.
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir));
  write_export(QStringLiteral("here.kelmarin"), doc);
  // Put back before the check, so that a failing expectation does not leave later tests in this
  // folder.
  QDir::setCurrent(before);
  EXPECT_TRUE(QFileInfo::exists(dir + "/here.kelmarin"));
}

TEST(PackageFile, FailedWriteKeepsTheTargetAndRemovesTheTemporaryFile) {
  const QString dir = test::temp_dir();
  const ExportDocument doc = build_export(sample_entries());
  try {
    write_export(dir + "/no such folder/pkg.kelmarin", doc);
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const PackageError& e) {
    // The system's reason, then the folder; Windows ends its reasons with a full stop.
    const QString text = QString::fromUtf8(e.what());
    EXPECT_TRUE(text.endsWith(": " + QDir::toNativeSeparators(dir + "/no such folder"))) << e.what();
    EXPECT_FALSE(text.contains(".:")) << e.what();
  }
  // Neither a temporary file nor the missing folder itself may have been created.
  EXPECT_TRUE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

  // The rename onto a folder fails: the folder stays as it was.
  const QString target = dir + "/taken.kelmarin";
  // With a file inside, the target is a folder that is not empty, and a package file cannot be
  // renamed onto it.
  test::write_file(target + "/inside.txt", "keep");
  try {
    write_export(target, doc);
    ADD_FAILURE() << "wrote over a folder";
  } catch (const PackageError& e) {
    EXPECT_TRUE(e.message().contains("taken.kelmarin")) << e.message().toStdString();
  }
  EXPECT_EQ(test::read_file(target + "/inside.txt"), "keep");
  // The failure comes at the rename, when the temporary file has already been written, so this
  // shows that it is removed again.
  EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"taken.kelmarin"});
}

}  // namespace
}  // namespace kelmarin
