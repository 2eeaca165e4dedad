/*
 * Checks ConfigStore, the JSON store for settings, profiles and connections, against real files in
 * temporary folders, comparing the bytes on disk as well as the document in memory. A typical test
 * writes or seeds a file, opens a store on it, changes and saves, then opens another store on the
 * same path to see what was really written. Failing or slow file steps are injected through
 * FaultyFileOps, given as the second constructor argument. Other instances are played by a second
 * ConfigStore in this process or by the store_saver child, whose "holding" and "saved ..." output
 * tells how far it has come.
 */
#include "data/config_store.h"

#include "app/constants.h"
#include "app/paths.h"
#include "app/text_util.h"
#include "platform/fake/fake_file_ops.h"
#include "platform/fake/fake_file_trust.h"
#include "test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

using namespace kelmarin;
using kelmarin::platform::fake::FaultyFileOps;
using Op = FaultyFileOps::Op;

namespace {

// Compared byte for byte, so the format is part of the contract: CRLF line ends, two blanks per
// level, sections in this order and no line end after the last brace.
const QByteArray kEmptyDoc = "{\r\n  \"settings\": {},\r\n  \"profiles\": {},\r\n  \"connections\": {}\r\n}";
// The 678 milliseconds are deliberate: a backup that kept the time only to the whole second would
// not compare equal.
const QDateTime kOldTime = QDateTime::fromString(QStringLiteral("2020-01-02T03:04:05.678Z"), Qt::ISODateWithMs);

QString data_path(const QString& dir) { return QDir(dir).filePath(QStringLiteral("kelmarin_data.json")); }

// The file must exist already, since ExistingOnly keeps a wrong path from quietly creating one. A
// failed ASSERT here leaves only this helper, so the calling test goes on.
void set_mtime(const QString& path, const QDateTime& t) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly));
  ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

QDateTime mtime(const QString& path) { return QFileInfo(path).lastModified(); }

// The names start with a dot and so count as hidden on Unix; without QDir::Hidden the list would
// be empty there and every "no temporary file left" check would pass for nothing.
QStringList temp_files(const QString& dir) {
  return QDir(dir).entryList({QStringLiteral(".kelmarin_data.json.*.tmp")}, QDir::Files | QDir::Hidden);
}

QString store_saver() {
  const QString base = test::test_tools_dir() + QStringLiteral("/store_saver");
  return QFileInfo::exists(base + QStringLiteral(".exe")) ? base + QStringLiteral(".exe") : base;
}

// Starts another instance saving `count` settings named after `name`, each rename held for
// `hold_ms`.
void start_saver(QProcess& p, const QString& path, const QString& name, int count, int hold_ms) {
  // Returns as soon as the child runs, not when it has saved. The caller has to wait for its
  // output or its end, or kill it.
  p.start(store_saver(), {path, name, QString::number(count), QString::number(hold_ms)});
  ASSERT_TRUE(p.waitForStarted(10000)) << p.errorString().toStdString();
}

// Reads the other instance's output until `line` has come (or it ended).
bool wait_for_line(QProcess& p, QByteArray& out, const QByteArray& line) {
  // Output arrives in chunks that may cut a line in two, so it is gathered in `out` and searched
  // as a whole. The match is on contained text, not on a full line. The 20 seconds apply to each
  // wait for new output, not to the whole call.
  while (!out.contains(line)) {
    if (!p.waitForReadyRead(20000)) return out.contains(line);
    out += p.readAllStandardOutput();
  }
  return true;
}

Json empty_doc() { return Json::parse(R"({"settings": {}, "profiles": {}, "connections": {}})"); }

}  // namespace

// Goes both ways: a document built through the API must give the golden bytes, and loading those
// bytes and saving them again must change nothing.
TEST(ConfigStoreFormat, GoldenFileRoundTripsByteForByte) {
  const QByteArray expected = test::read_file(test::fixtures_dir() + QStringLiteral("/data/store/golden.json"));
  const QString path = data_path(test::temp_dir());
  {
    ConfigStore store(path);
    store.set_setting("ui_lang", "de");
    store.set_setting("theme", "light");
    store.set_setting("reach_check", false);
    store.set_setting("pw_length", 20);
    // `colors` is a copy, so the entries added below reach the store only through the set_setting
    // that follows.
    Json colors = store.get_setting("folder_colors", Json::object());
    colors[to_std(folder_key({"SAP", "ERP"}))] = "blue";
    colors[to_std(folder_key(no_folder_path()))] = "gray";
    store.set_setting("folder_colors", colors);
    store.set_setting("rdp_hosts", Json::array({"ts01.example.com"}));
    store.set_setting("folder_sort", Json::object());

    Json login = new_login(QStringLiteral("DE"));
    // The golden file holds fixed bytes, so the id is set by hand; default_login further down has
    // to name the same one.
    login["id"] = "l-0a1b2c3d4e";
    login["client"] = "100";
    login["user"] = to_std(QStringLiteral("ŞÜKRÜ.GÖZ"));
    login["remember_pw"] = true;
    // Mixes characters with a short JSON escape, a control character without one, DEL, a line
    // separator and a euro sign. The blank after \x01 is needed: a hex escape takes in all hex
    // digits that follow, and the "d" of "del" is one.
    const std::string notes = "Zeile 1\nTab\tend \"quoted\" back\\slash\r\b\f\x01 del\x7f ls\xE2\x80\xA8 \xE2\x82\xAC";
    store.update_profile("6a1f0c52-9d3e-4c1a-8f00-1b2c3d4e5f60", {{"name", "ERP Produktion"},
                                                                  {"sid", "PRD"},
                                                                  {"logins", Json::array({login})},
                                                                  {"default_login", "l-0a1b2c3d4e"}});
    // Called without changes, update_profile gives a reference to the stored profile, so the
    // members set below go straight into the document.
    Json& p = store.update_profile("6a1f0c52-9d3e-4c1a-8f00-1b2c3d4e5f60");
    p["vpn"] = {
        {"client", "FortiClient"}, {"url", "vpn.example.com"}, {"group", ""}, {"user", "jörg"}, {"notes", notes}};
    p["links"] = Json::array();
    p["favorite"] = true;
    p["color"] = "green";
    store.update_profile("c-0123456789ab",
                         {{"name", "Test S4"}, {"sid", "S4T"}, {"logins", Json::array()}, {"default_login", ""}});
    store.connections()["c-0123456789ab"] = {{"name", "Test S4"},
                                             {"folder", "Kunden / Müller AG"},
                                             {"sid", "S4T"},
                                             {"type", "MS"},
                                             {"router", "/H/saprouter.example.com/S/3299"},
                                             {"conn_string", ""},
                                             {"host", "s4msg.example.com"},
                                             {"port", "3601"},
                                             {"group", "PUBLIC"}};
    store.save();
  }
  EXPECT_EQ(test::read_file(path), expected);

  ConfigStore reread(path);
  EXPECT_FALSE(reread.load_warning());
  EXPECT_EQ(Profile(reread.profile("6a1f0c52-9d3e-4c1a-8f00-1b2c3d4e5f60")).logins().at(0).user(),
            QStringLiteral("ŞÜKRÜ.GÖZ"));
  reread.save();
  EXPECT_EQ(test::read_file(path), expected);
  EXPECT_TRUE(temp_files(QFileInfo(path).path()).isEmpty());
}

TEST(ConfigStoreFormat, TextEscapes) {
  // Text that is not valid UTF-8 is replaced rather than refused, with one U+FFFD for each bad
  // byte: the two bytes E2 82 give two, the three bytes ED A0 80 give three. The case with \0
  // passes its length because a plain C string would end at the zero byte.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"\x1f", "\"\\u001f\""},
      {std::string("\0\x1b", 2), "\"\\u0000\\u001b\""},
      {"\b\f\n\r\t\"\\/", "\"\\b\\f\\n\\r\\t\\\"\\\\/\""},
      {"\x7f", "\"\x7f\""},                                          // DEL is no control character to JSON
      {"\xE2\x80\xA8\xE2\x80\xA9", "\"\xE2\x80\xA8\xE2\x80\xA9\""},  // line separators stay
      {"\xF0\x9F\x98\x80 \xC3\xA9", "\"\xF0\x9F\x98\x80 \xC3\xA9\""},
      {"a\xFFz", "\"a\xEF\xBF\xBDz\""},                              // not UTF-8
      {"\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
      {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(format_document(Json(c.in)), c.out) << c.out;
  // Filled lists and objects are spread over lines, two blanks deeper per level, while empty ones
  // stay as [] and {} on one line. Numbers and null keep their JSON form.
  EXPECT_EQ(format_document(Json::parse(R"({"a": [1, -2, 2.5, null, [], {}], "b": {"c": true}})")),
            "{\r\n  \"a\": [\r\n    1,\r\n    -2,\r\n    2.5,\r\n    null,\r\n    [],\r\n    {}\r\n  ],\r\n"
            "  \"b\": {\r\n    \"c\": true\r\n  }\r\n}");
}

TEST(ConfigStoreOpen, MissingFileIsWrittenEmpty) {
  const QString path = data_path(test::temp_dir());
  // The constructor alone writes the file; no save() is called. A missing file is a normal first
  // start and gives no load warning.
  ConfigStore store(path);
  ASSERT_FALSE(store.load_warning()) << store.load_warning()->error.toStdString();
  ASSERT_FALSE(store.save_error()) << store.save_error()->toStdString();
  EXPECT_EQ(test::read_file(path), kEmptyDoc);

  // A folder that does not exist cannot take the file: recorded, not thrown.
  const QString nowhere = QDir(test::temp_dir()).filePath(QStringLiteral("missing/kelmarin_data.json"));
  ConfigStore lost(nowhere);
  ASSERT_TRUE(lost.save_error());
  EXPECT_FALSE(lost.save_error()->isEmpty());
  EXPECT_FALSE(lost.load_warning());
  EXPECT_EQ(lost.data(), empty_doc());
}

TEST(ConfigStoreOpen, EmptyLikeSectionsLoadWithoutWarning) {
  // A section that is null, false, 0, an empty text or an empty list counts as an empty section,
  // and so does one that is absent. Since the file was readable, opening leaves its bytes alone.
  for (const char* text : {R"({"settings": null, "profiles": [], "connections": {}})",
                           R"({"settings": false, "profiles": 0, "connections": ""})", "{}"}) {
    const QString path = data_path(test::temp_dir());
    test::write_file(path, text);
    ConfigStore store(path);
    EXPECT_FALSE(store.load_warning()) << text;
    EXPECT_EQ(store.data(), empty_doc()) << text;
    EXPECT_EQ(test::read_file(path), QByteArray(text)) << "nothing is written on opening";
  }
}

// Members outside the three sections are not carried into a save, but merely opening the file must
// not remove them from the disk.
TEST(ConfigStoreOpen, ExtraMemberStaysUntilFirstSave) {
  const QString path = data_path(test::temp_dir());
  test::write_file(path, R"({"old": 1, "profiles": {"x": {"favorite": true}}, "settings": {"theme": "light"}})");
  ConfigStore store(path);
  EXPECT_TRUE(test::read_file(path).contains("\"old\""));
  EXPECT_EQ(store.setting_text("theme"), QStringLiteral("light"));
  store.save();
  const QByteArray saved = test::read_file(path);
  EXPECT_FALSE(saved.contains("\"old\""));
  // The sections come out in their fixed order whatever the file's order was.
  EXPECT_LT(saved.indexOf("\"settings\""), saved.indexOf("\"profiles\""));
}

TEST(ConfigStoreOpen, UnreadableFileIsBackedUpAndReplaced) {
  // The line is drawn between empty and filled: null as a section is accepted, null as the whole
  // document is not, and "profiles" may be [] but not [1]. The 100000 open brackets must end in a
  // load warning, not in a stack overflow.
  struct Case {
    const char* name;
    QByteArray bytes;
    QString error;  // empty: the parser's own text
  } cases[] = {
      {"zero bytes", "", {}},
      {"byte-order mark", "\xEF\xBB\xBF{\"settings\": {}}", {}},
      {"invalid UTF-8", "{\"settings\": {\"theme\": \"\xFF\"}}", {}},
      {"not JSON", "{\"settings\": {", {}},
      {"null", "null", QStringLiteral("unexpected JSON structure")},
      {"number", "42", QStringLiteral("unexpected JSON structure")},
      {"text", "\"x\"", QStringLiteral("unexpected JSON structure")},
      {"list", "[1, 2]", QStringLiteral("unexpected JSON structure")},
      {"list of profiles", R"({"settings": {"theme": "light"}, "profiles": [1]})",
       QStringLiteral("invalid 'profiles' section")},
      {"text connections", R"({"connections": "x"})", QStringLiteral("invalid 'connections' section")},
      {"deep nesting", QByteArray(100000, '['), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a folder of its own. With a .bak already there the backup would get another
    // name and the check on backup_path would fail.
    const QString path = data_path(test::temp_dir());
    test::write_file(path, c.bytes);
    // Has to come after the write, which sets the current time. The backup must carry this time
    // over, as checked below.
    set_mtime(path, kOldTime);
    ConfigStore store(path);
    ASSERT_TRUE(store.load_warning());
    if (c.error.isEmpty()) EXPECT_FALSE(store.load_warning()->error.isEmpty());
    else EXPECT_EQ(store.load_warning()->error, c.error);
    ASSERT_EQ(store.load_warning()->backup_path, path + QStringLiteral(".bak"));
    EXPECT_EQ(test::read_file(path + QStringLiteral(".bak")), c.bytes);
    EXPECT_EQ(mtime(path + QStringLiteral(".bak")), kOldTime);
    EXPECT_EQ(store.data(), empty_doc());
    EXPECT_EQ(test::read_file(path), kEmptyDoc);
    EXPECT_FALSE(store.save_error());
    EXPECT_FALSE(store.held());
  }
}

TEST(ConfigStoreOpen, SecondUnreadableFileKeepsTheFirstBackup) {
  const QString path = data_path(test::temp_dir());
  test::write_file(path, "{first");
  ConfigStore first(path);
  ASSERT_EQ(first.load_warning()->backup_path, path + QStringLiteral(".bak"));
  // Opening `first` has replaced the broken file with an empty document, so it is broken again
  // here. As .bak is taken, the next backup goes to .1.bak and the older one is not overwritten.
  test::write_file(path, "[second");
  ConfigStore second(path);
  ASSERT_TRUE(second.load_warning());
  EXPECT_EQ(second.load_warning()->backup_path, path + QStringLiteral(".1.bak"));
  EXPECT_EQ(test::read_file(path + QStringLiteral(".bak")), QByteArray("{first"));
  EXPECT_EQ(test::read_file(path + QStringLiteral(".1.bak")), QByteArray("[second"));
}

TEST(ConfigStoreOpen, FailedBackupHoldsTheFile) {
  const QString dir = test::temp_dir();
  const QString path = data_path(dir);
  test::write_file(path, "{\"settings\": ");
  set_mtime(path, kOldTime);
  FaultyFileOps ops;
  // Without a count the step fails until heal() is called; fail(op, n) makes only the next n calls
  // fail.
  ops.fail(Op::Copy);
  ConfigStore store(path, ops);
  ASSERT_TRUE(store.load_warning());
  EXPECT_FALSE(store.load_warning()->backup_path);
  EXPECT_TRUE(store.held());
  EXPECT_EQ(store.data(), empty_doc());
  EXPECT_FALSE(store.save_error());
  store.set_setting("theme", "light");
  // Tried twice to show that the refusal is not used up by the first attempt. Saving would destroy
  // the only copy of content that could not be read or backed up.
  for (int i = 0; i < 2; ++i) EXPECT_THROW(store.save(), StoreError);
  ops.heal();
  EXPECT_THROW(store.save(), StoreError) << "held for the whole run";
  EXPECT_EQ(test::read_file(path), QByteArray("{\"settings\": "));
  EXPECT_EQ(mtime(path), kOldTime);
  // The data file stands alone: the refused saves leave no backup, temporary or lock file behind.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kelmarin_data.json")});
}

TEST(ConfigStoreSave, FailureLeavesOldFileAndNoTemporaryFile) {
  // These are the steps of a save in order: create a temporary file, write it, put it in place of
  // the old one. A failure at any of them must leave the old file whole and remove the temporary
  // one.
  for (Op op : {Op::CreateTemp, Op::Write, Op::Replace}) {
    SCOPED_TRACE(static_cast<int>(op));
    const QString dir = test::temp_dir();
    const QString path = data_path(dir);
    const QByteArray before = R"({"settings": {"theme": "dark"}})";
    test::write_file(path, before);
    FaultyFileOps ops;
    ConfigStore store(path, ops);
    store.set_setting("theme", "light");
    // Fails once only, so that the second save() below can show that the store recovers without
    // being reopened.
    ops.fail(op, 1);
    EXPECT_THROW(store.save(), StoreError);
    EXPECT_EQ(test::read_file(path), before);
    EXPECT_TRUE(temp_files(dir).isEmpty());
    // The change is still in memory; the next save writes it.
    store.save();
    EXPECT_TRUE(test::read_file(path).contains("\"light\""));
    EXPECT_TRUE(temp_files(dir).isEmpty());
  }
}

TEST(ConfigStoreSave, RefusedSaveKeepsMemoryAndReferences) {
  const QString path = data_path(test::temp_dir());
  {
    ConfigStore seed(path);
    seed.update_profile("cid-1", {{"name", "old"}});
    seed.save();
  }
  // Both stores must be open before `a` saves. From then on `b` holds an outdated view of the
  // file, which is what its save() has to notice.
  ConfigStore a(path);
  ConfigStore b(path);
  a.set_setting("theme", "light");
  a.save();
  const QByteArray after_a = test::read_file(path);

  // This pointer is taken before the change and `changed` comes from the change itself; after the
  // refused save both must lead to the same live profile.
  Json* held = b.find_profile("cid-1");
  ASSERT_NE(held, nullptr);
  Json& changed = b.update_profile("cid-1", {{"favorite", true}});
  b.set_setting("ui_lang", "de");
  EXPECT_THROW(b.save(), DataFileChanged);
  // Both references still point into the live document (a swapped-in document would
  // leave them dangling), and the unsaved change is still there.
  EXPECT_EQ((*held)["favorite"], Json(true));
  EXPECT_EQ(&changed, b.find_profile("cid-1"));
  EXPECT_EQ(b.setting_text("ui_lang"), QStringLiteral("de"));
  EXPECT_EQ(b.setting_text("theme"), QStringLiteral("dark")) << "nothing taken in behind the caller's back";
  EXPECT_THROW(b.save(), DataFileChanged) << "still refused until reloaded";
  EXPECT_EQ(test::read_file(path), after_a);

  // reload() takes in the file and drops the unsaved changes, so "favorite" is gone and must be
  // set again. `held` and `changed` are not used from here on.
  b.reload();
  EXPECT_EQ(b.setting_text("theme"), QStringLiteral("light"));
  EXPECT_FALSE(b.profile("cid-1").contains("favorite"));
  b.update_profile("cid-1", {{"favorite", true}});
  b.save();
  b.save();  // its own save is no foreign change
  ConfigStore check(path);
  EXPECT_EQ(check.setting_text("theme"), QStringLiteral("light"));
  EXPECT_EQ(check.profile("cid-1")["favorite"], Json(true));
}

TEST(ConfigStoreSave, StartedSaveWritesItsStartAndReportsAtFinish) {
  const QString dir = test::temp_dir();
  const QString path = data_path(dir);
  FaultyFileOps ops;
  ConfigStore store(path, ops);
  store.update_profile("cid-1", {{"name", "a"}});
  // Taken before start_save(), to prove that the background save writes the document as it was at
  // the start: name "a", although memory says "b" by the time finish() returns.
  const QByteArray at_start = QByteArray::fromStdString(format_document(store.data()));
  PendingSave pending = store.start_save();
  store.update_profile("cid-1", {{"name", "b"}});  // belongs to the next save
  pending.finish();
  EXPECT_EQ(test::read_file(path), at_start);
  store.save();  // its own background save is no other instance's change
  EXPECT_EQ(ConfigStore(path).profile("cid-1")["name"], "b");

  // A failure comes out of finish(), the old file and no temporary file left.
  const QByteArray before = test::read_file(path);
  store.set_setting("theme", "light");
  ops.fail(Op::Write, 1);
  PendingSave failing = store.start_save();
  EXPECT_THROW(failing.finish(), StoreError);
  EXPECT_EQ(test::read_file(path), before);
  EXPECT_TRUE(temp_files(dir).isEmpty());

  // A save made on this thread while the background one writes waits its turn.
  ops.before = [](Op op, const QString&) {
    if (op == Op::Write) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  // This save carries the theme "light" that is still in memory, the next one "system". Were they
  // not kept in order, the slower write could land last and bring "light" back; and the first
  // one's rename must not make save() report a foreign change.
  PendingSave slow = store.start_save();
  store.set_setting("theme", "system");
  EXPECT_NO_THROW(store.save());
  slow.finish();
  EXPECT_EQ(ConfigStore(path).setting_text("theme"), QStringLiteral("system"));
}

TEST(ConfigStoreSave, SaveMergingReappliesOnTopOfTheOtherInstance) {
  const QString path = data_path(test::temp_dir());
  ConfigStore a(path);
  ConfigStore b(path);
  // After this save by `b`, a plain a.save() would be refused, because `a` was opened on the older
  // file.
  b.set_setting("ui_lang", "en");
  b.update_profile("cid-1", {{"favorite", true}});
  b.save();
  // Closing: only the geometry goes on top of whatever the other instance saved.
  EXPECT_TRUE(a.save_merging([&] { a.set_setting("geometry", "900x700+10+20"); }));
  ConfigStore check(path);
  EXPECT_EQ(check.setting_text("geometry"), QStringLiteral("900x700+10+20"));
  EXPECT_EQ(check.setting_text("ui_lang"), QStringLiteral("en"));
  EXPECT_NE(check.find_profile("cid-1"), nullptr);
  // The result tells whether another instance's changes had to be taken in first. Nobody else has
  // saved since the last call, so this time it is false.
  EXPECT_FALSE(a.save_merging([&] { a.set_setting("geometry", "1000x700"); }));
}

TEST(ConfigStoreSave, ChangeOfSameSizeAndTimeIsNoticed) {
  const QString path = data_path(test::temp_dir());
  test::write_file(path, R"({"settings": {"theme": "dark1"}})");
  set_mtime(path, kOldTime);
  ConfigStore store(path);
  // "dark1" and "dark2" have the same length, and the time is set back to the same value below, so
  // only a comparison of the content can reveal the change.
  test::write_file(path, R"({"settings": {"theme": "dark2"}})");
  set_mtime(path, kOldTime);
  EXPECT_THROW(store.save(), DataFileChanged);
  EXPECT_EQ(store.setting_text("theme"), QStringLiteral("dark1"));
  store.reload();
  EXPECT_EQ(store.setting_text("theme"), QStringLiteral("dark2"));
}

TEST(ConfigStoreSave, ReloadOfAnUnreadableFileKeepsMemory) {
  const QString path = data_path(test::temp_dir());
  ConfigStore store(path);
  store.set_setting("theme", "light");
  test::write_file(path, "{cut");
  // Differs from opening: a constructor that meets such a file backs it up and starts empty,
  // whereas reload() throws and leaves the unsaved work in memory.
  EXPECT_THROW(store.reload(), StoreError);
  EXPECT_EQ(store.setting_text("theme"), QStringLiteral("light"));
}

TEST(ConfigStoreSave, FileMadeUnreadableMeanwhileIsBackedUpFirst) {
  const QString dir = test::temp_dir();
  const QString path = data_path(dir);
  FaultyFileOps ops;
  ConfigStore store(path, ops);
  store.set_setting("theme", "light");
  // Spoilt after opening, so it is save() that meets the unreadable file and must back it up
  // before replacing it.
  test::write_file(path, "{cut short");
  ops.fail(Op::Copy, 1);
  try {
    store.save();
    ADD_FAILURE() << "replaced a file it could not back up";
  } catch (const DataFileChanged&) {
    ADD_FAILURE() << "nothing readable to take in";
  } catch (const StoreError&) {
  }
  EXPECT_EQ(test::read_file(path), QByteArray("{cut short"));

  // The copy works this time. There is nothing readable to merge, so the store's own document
  // replaces the file once the .bak exists.
  store.save();
  EXPECT_EQ(test::read_file(path + QStringLiteral(".bak")), QByteArray("{cut short"));
  EXPECT_EQ(ConfigStore(path).setting_text("theme"), QStringLiteral("light"));
}

TEST(ConfigStoreInstances, SaveDuringAnotherInstancesHeldRenameIsRefused) {
  const QString path = data_path(test::temp_dir());
  ConfigStore mine(path);
  QProcess other;
  start_saver(other, path, QStringLiteral("other"), 1, 1500);
  QByteArray out;
  // Only when the child is inside its held rename does the order under test arise; saving earlier
  // could simply win the race.
  ASSERT_TRUE(wait_for_line(other, out, "holding"));
  mine.set_setting("mine", 1);
  bool reported_saved = false;
  try {
    // Must wait until the child is through and only then compare the file. A comparison made
    // before the wait would still see the old content, and the save would wipe out other-0. Only
    // DataFileChanged is accepted; another exception leaves the test and fails it.
    mine.save();
    reported_saved = true;
  } catch (const DataFileChanged&) {
  }
  ASSERT_TRUE(other.waitForFinished(20000));
  out += other.readAllStandardOutput();
  EXPECT_TRUE(out.contains("saved other-0")) << out.toStdString();
  EXPECT_FALSE(reported_saved) << "the check ran before the other instance's rename";
  ConfigStore check(path);
  EXPECT_EQ(check.get_setting("other-0", Json()), Json(0));
  if (reported_saved) {
    EXPECT_EQ(check.get_setting("mine", Json()), Json(1)) << "a reported save was lost";
  }
}

TEST(ConfigStoreInstances, NoReportedSaveIsLost) {
  const QString path = data_path(test::temp_dir());
  // Puts the file in place first, so that no child starts from a missing one.
  ConfigStore(path).save();
  constexpr int kProcs = 3, kSaves = 15;
  QProcess procs[kProcs];
  for (int i = 0; i < kProcs; ++i) start_saver(procs[i], path, QStringLiteral("p%1").arg(i), kSaves, 5);
  std::set<std::string> saved;
  for (QProcess& p : procs) {
    ASSERT_TRUE(p.waitForFinished(120000));
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
      const QByteArray l = line.trimmed();
      // "saved " is six characters long, so "saved p1-4" gives the key "p1-4". With 3 processes
      // and 15 saves each, 45 different keys must be reported, and every one must be found in the
      // final file.
      if (l.startsWith("saved ")) saved.insert(l.mid(6).toStdString());
      else EXPECT_TRUE(l.isEmpty() || l == "holding") << l.toStdString();
    }
  }
  EXPECT_EQ(saved.size(), std::size_t(kProcs * kSaves));
  ConfigStore check(path);
  for (const std::string& key : saved)
    EXPECT_TRUE(check.get_setting(QString::fromStdString(key), Json()).is_number()) << key;
  EXPECT_TRUE(temp_files(QFileInfo(path).path()).isEmpty());
}

TEST(ConfigStoreInstances, LockHeldTooLongFailsTheSaveWithoutWaitingForever) {
  const QString path = data_path(test::temp_dir());
  FaultyFileOps ops;
  // Shortens the wait, so that the save gives up after 200 ms while the lock below is still held.
  ops.lock_wait = std::chrono::milliseconds(200);
  ConfigStore store(path, ops);
  const QByteArray before = test::read_file(path);
  store.set_setting("theme", "light");
  {
    // Takes the same lock file that a save uses, named after the data file. It is let go at the
    // end of this block.
    auto held = platform::real_file_ops().lock(path + QStringLiteral(".lock"), std::chrono::milliseconds(0));
    ASSERT_TRUE(held);
    try {
      store.save();
      ADD_FAILURE() << "saved while another held the lock";
    } catch (const DataFileChanged&) {
      ADD_FAILURE() << "nothing changed";
    } catch (const StoreError&) {
    }
    EXPECT_EQ(test::read_file(path), before);
  }
  // Unlike a store whose backup failed, one that timed out on the lock is not barred: the same
  // change is written at the next try.
  store.save();
  EXPECT_EQ(ConfigStore(path).setting_text("theme"), QStringLiteral("light"));
}

TEST(ConfigStoreInstances, StartRemovesTemporaryFilesOfAKilledSaveOnly) {
  const QString dir = test::temp_dir();
  const QString path = data_path(dir);
  ConfigStore(path).save();
  // Neither this name nor the next fits the pattern of this data file's temporary files, so the
  // clean-up must leave both alone.
  const QString foreign = QDir(dir).filePath(QStringLiteral(".other.json.x1.tmp"));
  const QString old_name = QDir(dir).filePath(QStringLiteral(".sap_profiles_x1.tmp"));
  test::write_file(foreign, "x");
  test::write_file(old_name, "x");

  // A save in progress in another instance keeps its temporary file.
  {
    QProcess saving;
    start_saver(saving, path, QStringLiteral("busy"), 1, 1500);
    QByteArray out;
    ASSERT_TRUE(wait_for_line(saving, out, "holding"));
    ASSERT_EQ(temp_files(dir).size(), 1);
    // Opened while the child still holds its rename. Removing the temporary file now would make
    // the child's save fail, hence the check for "saved busy-0" afterwards.
    ConfigStore starting(path);
    EXPECT_EQ(temp_files(dir).size(), 1) << "removed the file of a save still running";
    ASSERT_TRUE(saving.waitForFinished(20000));
    out += saving.readAllStandardOutput();
    EXPECT_TRUE(out.contains("saved busy-0")) << out.toStdString();
  }

  // Each start cleans what the kill before it left, so one is left at a time.
  for (int i = 0; i < 3; ++i) {
    QProcess killed;
    // A hold of 60 seconds makes sure that the child is killed before its rename, leaving a
    // temporary file that it can no longer remove.
    start_saver(killed, path, QStringLiteral("killed"), 1, 60000);
    QByteArray out;
    ASSERT_TRUE(wait_for_line(killed, out, "holding"));
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(20000));
    // Stays at 1 in every round: the new child first removes its predecessor's file and then
    // leaves its own. Without that clean-up the third round would find 3.
    ASSERT_EQ(temp_files(dir).size(), 1);
  }
  ConfigStore started(path);
  EXPECT_FALSE(started.load_warning());
  EXPECT_TRUE(temp_files(dir).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(foreign)) << "another file's";
  EXPECT_TRUE(QFileInfo::exists(old_name)) << "not named after this data file";
  EXPECT_EQ(started.get_setting("busy-0", Json()), Json(0));
}

TEST(ConfigStoreOpen, BrieflyHeldFileIsWaitedFor) {
  const QString path = data_path(test::temp_dir());
  test::write_file(path, R"({"settings": {"theme": "light"}})");
  {
    FaultyFileOps ops;
    // The first five reads fail and a later one works. Opening must try again rather than take the
    // file for unreadable and replace it.
    ops.fail(Op::Read, 5);
    ConfigStore store(path, ops);
    EXPECT_FALSE(store.load_warning());
    EXPECT_EQ(store.setting_text("theme"), QStringLiteral("light"));
  }
  {
    // On Windows the lock holds the file open without sharing, as another program would.
    auto held = platform::real_file_ops().lock(path, std::chrono::milliseconds(0));
    ASSERT_TRUE(held);
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      held.reset();
    });
    ConfigStore store(path);
    // Needed before the block ends: the thread uses `held` by reference, and destroying a
    // std::thread that was not joined ends the program.
    release.join();
    EXPECT_FALSE(store.load_warning());
    EXPECT_EQ(store.setting_text("theme"), QStringLiteral("light"));
    EXPECT_FALSE(store.held());
  }
}

TEST(ConfigStoreOpen, BackupIsOnTheDiskBeforeTheFileIsReplaced) {
  const QString path = data_path(test::temp_dir());
  const QString bak = path + QStringLiteral(".bak");
  test::write_file(path, "{broken");
  FaultyFileOps ops;
  std::vector<std::pair<Op, QString>> seen;
  ops.before = [&](Op op, const QString& p) { seen.emplace_back(op, p); };
  ConfigStore store(path, ops);
  ASSERT_TRUE(store.load_warning());
  // Gives the position of the first such step, or seen.size() when it never happened.
  const auto at = [&](Op op, const QString& p) {
    return std::find(seen.begin(), seen.end(), std::make_pair(op, p)) - seen.begin();
  };
  EXPECT_LT(at(Op::Flush, bak), at(Op::Replace, path));
  // Completes the check above. A missing flush already fails there, as its position would be
  // seen.size(); this line rules out that the replace is the one missing.
  EXPECT_LT(at(Op::Replace, path), static_cast<long>(seen.size()));

  // A backup that cannot be flushed is no backup: the file stays as found.
  const QString path2 = data_path(test::temp_dir());
  test::write_file(path2, "{broken");
  FaultyFileOps failing;
  // The copy itself works but cannot be flushed, so the half-made .bak must be removed and the
  // store held, just as when copying fails.
  failing.fail(Op::Flush);
  ConfigStore held(path2, failing);
  ASSERT_TRUE(held.load_warning());
  EXPECT_FALSE(held.load_warning()->backup_path);
  EXPECT_TRUE(held.held());
  EXPECT_FALSE(QFileInfo::exists(path2 + QStringLiteral(".bak")));
  EXPECT_EQ(test::read_file(path2), QByteArray("{broken"));
}

TEST(ConfigStoreSettings, DefaultsAndStoredValues) {
  ConfigStore store(data_path(test::temp_dir()));
  // An absent setting reads as an empty text unless the caller names a default. The typed readers
  // below use the built-in defaults instead.
  EXPECT_EQ(store.get_setting("nothing"), Json(""));
  EXPECT_EQ(store.get_setting("reach_check", true), Json(true));
  EXPECT_TRUE(store.setting_flag("reach_check"));
  EXPECT_EQ(store.setting_int("pw_length"), PW_LENGTH_DEFAULT);
  EXPECT_EQ(store.setting_text("geometry"), QStringLiteral("1260x790"));
  EXPECT_EQ(store.setting_text("theme"), QStringLiteral("dark"));

  store.set_setting("reach_check", false);
  // A number stored as text is still read as a number, here 20, while a list further down falls
  // back to the default.
  store.set_setting("pw_length", "20");
  store.set_setting("theme", 5);
  EXPECT_EQ(store.get_setting("reach_check", true), Json(false));
  EXPECT_FALSE(store.setting_flag("reach_check"));
  EXPECT_EQ(store.setting_int("pw_length"), 20);
  EXPECT_EQ(store.setting_text("theme"), QStringLiteral("dark")) << "a wrongly typed value reads as the default";
  store.set_setting("pw_length", Json::array());
  EXPECT_EQ(store.setting_int("pw_length"), PW_LENGTH_DEFAULT);

  store.set_setting("open_folders", Json::array({"a"}));
  EXPECT_TRUE(store.remove_setting("open_folders"));
  EXPECT_FALSE(store.remove_setting("open_folders"));
}

TEST(ConfigStoreSettings, ReadsOnWorkersWhileTheUiThreadWrites) {
  ConfigStore store(data_path(test::temp_dir()));
  // Readers only count what goes wrong, and the counts are checked after the join. A value caught
  // in the middle of a write would show up as a non-boolean or an empty theme.
  std::atomic<bool> done{false};
  std::atomic<long> bad{0}, reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!done.load()) {
        const Json v = store.get_setting("sap_maximize", true);
        if (!v.is_boolean()) ++bad;
        if (store.setting_text("theme").isEmpty()) ++bad;
        ++reads;
      }
    });
  for (int i = 0; i < 100000; ++i) {
    store.set_setting("sap_maximize", i % 2 == 0);
    store.set_setting("theme", i % 2 ? "light" : "dark");
    // Growing and shrinking the section moves its storage under the readers.
    if (i % 100 == 0) store.set_setting(QStringLiteral("k%1").arg(i), i);
    // Removes what was added 50 rounds earlier: k100 comes at i = 100 and goes at i = 150.
    if (i % 100 == 50) store.remove_setting(QStringLiteral("k%1").arg(i - 50));
  }
  done = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(bad.load(), 0);
  // Without a single read the zero above would prove nothing.
  EXPECT_GT(reads.load(), 0);
}

TEST(ConfigStoreProfiles, ProfileAndUpdateProfile) {
  ConfigStore store(data_path(test::temp_dir()));
  EXPECT_EQ(store.profile("none"), Json::object());
  EXPECT_TRUE(store.profiles().empty()) << "asking does not store";
  Json& p = store.update_profile("new", {{"favorite", true}});
  EXPECT_EQ(p, Json::parse(R"({"favorite": true})"));
  // Changes are merged member by member: "favorite" is overwritten, "name" is added, and members
  // not named would stay.
  store.update_profile("new", {{"name", "N"}, {"favorite", false}});
  EXPECT_EQ(store.profile("new").dump(), R"({"favorite":false,"name":"N"})");
  // A stored value that is not an object cannot take members, so update_profile replaces it with a
  // new object instead of failing.
  store.profiles()["junk"] = "not an object";
  EXPECT_EQ(store.update_profile("junk", {{"sid", "X"}}), Json::parse(R"({"sid": "X"})"));
}
