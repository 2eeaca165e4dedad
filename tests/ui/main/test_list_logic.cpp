// The connection list's logic without a window: the merged model, search matching, recent
// logins, the rows with their ids, map and selection, and the row lookups.
#include "app/constants.h"
#include "app/texts.h"
#include "test_support.h"
#include "ui/main/connection_model.h"
#include "ui/main/list_rows.h"
#include "ui/main/profile_logins.h"
#include "ui/main/recent_logins.h"
#include "ui/main/row_lookup.h"
#include "ui/main/search_match.h"

#include <QDir>
#include <gtest/gtest.h>

#include <system_error>

using namespace kelmarin;

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A connection as a test writes it, in plain literals; landscape() turns it into the
// LandscapeService the model reads.
struct Svc {
  const char* id;
  const char* name;
  const char* sid;
};

// Builds in memory what reading a landscape file would give, so the model can be tested without
// XML. Folders keep the order of the argument, and an id may stand in several of them: a service
// is stored once and folder_items refers to it by id.
LandscapeRead landscape(const std::vector<Svc>& services,
                        const std::vector<std::pair<FolderPath, QStringList>>& folders) {
  LandscapeRead r;
  for (const Svc& s : services) {
    LandscapeService ls;
    ls.id = s.id;
    ls.name = s.name;
    ls.sid = s.sid;
    // The server is derived from the system id, so A01 gets host-A01, the text the search-text
    // check below expects.
    ls.server = QStringLiteral("host-") + s.sid;
    // The size before the append is the position the service is about to take. Appending first
    // would make the index point one past it.
    r.service_index.insert(ls.id, r.services.size());
    r.services << ls;
  }
  for (const auto& [path, ids] : folders) {
    r.folder_order << path;
    r.folder_items.insert(path, ids);
  }
  return r;
}

Json J(const char* text) { return Json::parse(text); }

// The folders in model order, with their path parts joined by a slash, so that order and nesting
// are checked in one comparison.
QStringList paths_of(const ConnectionModel& m) {
  QStringList out;
  for (const FolderPath& p : m.folder_order) out << p.join(QLatin1Char('/'));
  return out;
}

class ListLogic : public ::testing::Test {
 protected:
  // Expected texts such as "(unnamed)" and "6 connections" are English literals, so the language
  // is set before each test. This also covers a test that switched the language and stopped at a
  // failed ASSERT before setting it back.
  void SetUp() override { set_ui_language(QStringLiteral("en")); }
};

// ---- model ----

TEST_F(ListLogic, OwnConnectionsJoinLandscapeFoldersAfterTheirMembersAndOtherStaysLast) {
  // Alpha stands in two folders and comes second in Cust/Prod, which shows that a folder keeps its
  // own member order. Loose is listed under NO_FOLDER, which the model shows as Other.
  const LandscapeRead ls = landscape({{"a", "Alpha", "A01"}, {"b", "Beta", "B01"}, {"x", "Loose", "X01"}},
                                     {{{"Cust"}, {"a"}}, {{"Cust", "Prod"}, {"b", "a"}}, {{NO_FOLDER}, {"x"}}});
  // The folder texts cover the splitting at slashes: blanks are trimmed and empty parts dropped,
  // so " Cust /  / Prod " is Cust/Prod. " / " leaves no part at all, so c-2 goes to the default
  // folder.
  const Json conns = J(R"({
    "c-1": {"name": "Mine", "folder": " Cust /  / Prod ", "host": "", "conn_string": "/H/h/S/3200"},
    "c-2": {"sid": "S2", "host": "h2", "instance": "5", "folder": " / "},
    "c-3": 42,
    "c-4": {"name": "", "folder": "New / Sub"}
  })");
  const ConnectionModel m = build_connection_model(&ls, conns);

  const QString own = T("default_custom_folder");
  // Landscape folders come first, then those that own connections add, in record order. New is in
  // no record by itself but is added as the parent of New/Sub. Other moves behind them all
  // although the landscape named it earlier.
  EXPECT_EQ(paths_of(m), QStringList({"Cust", "Cust/Prod", own, "New", "New/Sub", "::other::"}));
  EXPECT_EQ(m.folder_items.value({"Cust", "Prod"}).ids, QStringList({"b", "a", "c-1"}));
  EXPECT_EQ(m.folder_items.value({own}).ids, QStringList({"c-2"}));
  ASSERT_EQ(m.entries.size(), 6u);  // the record that is no object is left out
  EXPECT_FALSE(m.contains("c-3"));
  // Entries are counted, not places: Alpha is in two folders and counts once.
  EXPECT_EQ(m.landscape_count(), 3);
  EXPECT_EQ(m.own_count(), 3);

  const ConnectionEntry& mine = *m.find("c-1");
  EXPECT_EQ(mine.source, "custom");
  EXPECT_EQ(mine.server, "/H/h/S/3200");  // empty host: the connection string
  EXPECT_EQ(mine.guiparm, "/H/h/S/3200");
  EXPECT_EQ(mine.folders, QStringList({"Cust / Prod"}));
  EXPECT_EQ(m.find("c-2")->name, "?");  // no name key
  // With no connection string the parameter is put together from host and instance: the one-digit
  // instance 5 gives port 3205.
  EXPECT_EQ(m.find("c-2")->guiparm, "/H/h2/S/3205");
  EXPECT_EQ(m.find("c-4")->name, "");  // an empty stored name stays empty
  // An entry's folders are full paths joined with " / ", unlike the slash without blanks that
  // paths_of() uses.
  EXPECT_EQ(m.find("a")->folders, QStringList({"Cust", "Cust / Prod"}));
  EXPECT_EQ(m.find("x")->folders, QStringList({"Other"}));
  // Lower-cased name, system id and server, then the folder paths, separated by blanks. The search
  // compares lowered tokens against this text, so a part left in capitals could not be found.
  EXPECT_EQ(m.find("a")->search_text, "alpha a01 host-a01 cust cust / prod");
}

TEST_F(ListLogic, WithoutLandscapeOnlyOwnConnectionsAndTheStatusTexts) {
  const Json conns = J(R"({"c-1": {"name": "One"}, "c-2": {"name": "Two"}})");
  // A null landscape is allowed: the model then holds the own connections alone.
  const ConnectionModel m = build_connection_model(nullptr, conns);
  EXPECT_EQ(m.own_count(), 2);

  // No path at all stands for a landscape file that was not found. This is the one case of the
  // three here that sets no_file.
  const LandscapeLoad missing = load_landscape(std::nullopt);
  ReloadStatus s = reload_status(missing, m);
  EXPECT_EQ(s.text, "SAPUILandscape.xml not found  \u2022  2 Kelmarin connections");
  EXPECT_TRUE(s.error);
  EXPECT_TRUE(s.no_file);

  const QString dir = test::temp_dir();
  const QString bad = dir + "/bad.xml";
  // Services is never closed, so the parser stops at a syntax error.
  test::write_file(bad, "<Landscape><Services></Landscape>");
  const LandscapeLoad broken = load_landscape(bad);
  EXPECT_FALSE(broken.read);
  EXPECT_TRUE(broken.box_text.startsWith("The landscape file is not valid XML and could not be read:\n" + bad));
  s = reload_status(broken, m);
  EXPECT_TRUE(s.text.startsWith("SAPUILandscape.xml could not be read: ")) << s.text.toStdString();
  EXPECT_TRUE(s.text.endsWith("  \u2022  2 Kelmarin connections"));
  EXPECT_TRUE(s.error);
  // A file that is there but broken is an error, yet not a missing file; the two flags are
  // separate.
  EXPECT_FALSE(s.no_file);

  // Here a path is given but nothing can be opened there. That is a failed read, so no_file stays
  // false although the file does not exist.
  const LandscapeLoad unreadable = load_landscape(dir + "/none-here.xml");
  EXPECT_FALSE(unreadable.read);
  EXPECT_TRUE(unreadable.box_text.isEmpty());  // only a syntax error gets the box
  EXPECT_FALSE(reload_status(unreadable, m).no_file);
}

// The read starts when the object is made, and take() hands it over later. The load depends on the
// path and the file's contents; the model depends on the own connections and the language as well.
// So a take can give both, the load without a model, or nothing.
TEST_F(ListLogic, ReadAheadIsTakenOnlyWhileWhatItReadIsUnchanged) {
  const QString dir = test::temp_dir();
  const QString xml = dir + "/ahead.xml";
  const QString other = dir + "/other.xml";
  // The connection's name is the one thing that varies. Alpha and Alphabet differ in length, so a
  // rewritten file also differs in size, even when two quick writes get the same time stamp.
  const auto write = [](const QString& path, const char* name) {
    test::write_file(path, QStringLiteral(R"(<Landscape><Services><Service type="SAPGUI" uuid="u1" name="%1" )"
                                          R"(systemid="A01" server="h:3200"/></Services></Landscape>)")
                               .arg(QString::fromLatin1(name))
                               .toUtf8());
  };
  write(xml, "Alpha");
  // The same contents as the first file, so the "another path" case is refused for its path alone.
  write(other, "Alpha");
  const Json conns = J(R"({"c-1": {"name": "Mine"}})");
  const Json changed = J(R"({"c-1": {"name": "Renamed"}})");

  struct Case {
    const char* what;
    QString take_path;
    const Json* take_conns;
    const char* lang_at_take;  // nullptr: unchanged
    const char* rewrite;       // name written into the file before the take; nullptr: none
    // Whether take() returns anything, and whether what it returns has a model. A model without a
    // load does not occur.
    bool load, model;
  };
  const Case cases[] = {
      {"unchanged", xml, &conns, nullptr, nullptr, true, true},
      {"own connections changed", xml, &changed, nullptr, nullptr, true, false},
      {"language changed", xml, &conns, "de", nullptr, true, false},
      {"another path", other, &conns, nullptr, nullptr, false, false},
      {"file rewritten", xml, &conns, nullptr, "Alphabet", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier cases may have changed the language and the file, so both are put back before the
    // read starts.
    set_ui_language(QStringLiteral("en"));
    write(xml, "Alpha");
    LandscapeReadAhead ahead(xml, conns);
    if (c.lang_at_take) {
      // The thread names folders in the language: it changes only once the read is done.
      ahead.wait();
      set_ui_language(QString::fromLatin1(c.lang_at_take));
    }
    // Written after the read has been started and before the take, which must then refuse the
    // load, whether the thread saw the old contents or the new.
    if (c.rewrite) write(xml, c.rewrite);
    const std::optional<LandscapeReadAhead::Taken> t = ahead.take(c.take_path, *c.take_conns);
    ASSERT_EQ(t.has_value(), c.load);
    if (!t) continue;
    ASSERT_TRUE(t->load.read);
    EXPECT_EQ(t->load.read->services.value(0).name, "Alpha");
    ASSERT_EQ(t->model.has_value(), c.model);
    if (!t->model) continue;
    // The model was built from the connections given at the start, which in this case equal those
    // given to take().
    EXPECT_EQ(t->model->find("c-1")->name, "Mine");
    EXPECT_EQ(t->model->landscape_count(), 1);
    // The default folder is found under its English name, and its members already report
    // rows_current() without a call of index_rows() here.
    EXPECT_TRUE(t->model->folder_items.value({T("default_custom_folder")}).rows_current());
  }
  set_ui_language(QStringLiteral("en"));
}

TEST_F(ListLogic, AReadAheadWithNoThreadThrowsNothingAndLeavesTheRead) {
  const QString xml = test::temp_dir() + "/ahead.xml";
  test::write_file(xml, R"(<Landscape><Services/></Landscape>)");
  bool asked = false;
  // Takes the place of the function that starts the thread, and throws what std::async throws when
  // the system can give no thread.
  const LandscapeReadAhead::Start no_thread =
      [&asked](std::function<LandscapeReadAhead::Taken()>) -> std::future<LandscapeReadAhead::Taken> {
    asked = true;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  // An optional lets the constructor run inside ASSERT_NO_THROW while the object lives on after
  // the macro for wait() and take().
  std::optional<LandscapeReadAhead> ahead;
  ASSERT_NO_THROW(ahead.emplace(xml, Json::object(), no_thread));
  EXPECT_TRUE(asked);
  // With no thread there is no result to wait for, so this has to return at once instead of
  // blocking or throwing.
  ahead->wait();
  EXPECT_FALSE(ahead->take(xml, Json::object())) << "left to the caller's own read";
}

TEST_F(ListLogic, ThreeWarningsShowTheirCountAndTheFirst) {
  LandscapeLoad load;
  load.path = "x.xml";
  // The read is filled in by hand; x.xml is never opened.
  load.read = landscape({{"a", "A", "A"}}, {{{NO_FOLDER}, {"a"}}});
  load.read->warnings = {"first one", "second", "third"};
  const ConnectionModel m = build_connection_model(&*load.read, J(R"({"c-1": {"name": "n"}})"));
  const ReloadStatus s = reload_status(load, m);
  // Three warnings are counted but just the first is quoted, which keeps the status to one line.
  // Warnings alone do not make the status an error.
  EXPECT_EQ(s.text, "1 SAP Logon + 1 Kelmarin connections loaded  \u2022  3 warning(s): first one");
  EXPECT_FALSE(s.error);
}

// The contents of these files are not known here, so the test checks rules that hold for any
// landscape instead of fixed names or numbers.
TEST_F(ListLogic, EveryRealLandscapeLoadsIntoTheModelAndTheRows) {
  const QDir dir(test::shared_testdata_dir() + "/landscapes");
  const QStringList files = dir.entryList({"*.xml"}, QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& f : files) {
    SCOPED_TRACE(f.toStdString());
    const LandscapeLoad load = load_landscape(dir.filePath(f));
    ASSERT_TRUE(load.read) << load.error.toStdString();
    const ConnectionModel m = build_connection_model(&*load.read, J(R"({"c-1": {"name": "own"}})"));
    // No service may be lost or merged on the way into the model.
    EXPECT_EQ(m.landscape_count(), load.read->services.size());
    // Rows are made folder by folder, so an entry without a folder would have no row and could not
    // be reached in the list.
    for (const ConnectionEntry& e : m.entries) EXPECT_FALSE(e.folders.isEmpty()) << e.id.toStdString();
    const Json profiles = Json::object();
    const ProfileIndex index(profiles);
    const QSet<QString> open;
    const ListRows rows = build_list_rows({m, profiles, index, Json::object(), open, {}});
    int conn_rows = 0;
    // The comparison adds 1 for a connection row and 0 for any other.
    for (int i : rows.iid_map) conn_rows += rows.rows[static_cast<size_t>(i)].kind == RowKind::Connection;
    // At least, not exactly: a connection in two folders has two rows. The profiles are empty, so
    // no favourite adds to the number.
    EXPECT_GE(conn_rows, static_cast<int>(m.entries.size()));
    // The text counts connections, however many rows they have.
    EXPECT_EQ(rows.count_text, QStringLiteral("%1 connections").arg(m.entries.size()));
  }
}

// ---- search ----

TEST_F(ListLogic, SearchTokens) {
  // A text of blanks alone gives no token, and no token means no search.
  EXPECT_EQ(search_tokens("  \t "), QStringList());
  EXPECT_EQ(search_tokens(" ab\u00A0CD\u001Fef  g "), QStringList({"ab", "cd", "ef", "g"}));
  EXPECT_EQ(search_tokens(QString::fromUtf8("İSTANBUL")), QStringList({QString::fromUtf8("i̇stanbul")}));
  for (const char* text : {"Plain ASCII 42 [X]", "ÄÖÜ ẞ İı Σ", "", "already lower"})
    EXPECT_EQ(search_lower(QString::fromUtf8(text)), QString::fromUtf8(text).toLower()) << text;
}

// All tokens must be met, each by the connection's own text or by a login, and those left to the
// logins must meet in a single login. "prd alice" finds PRD in the connection and ALICE in l1;
// "alice bob" fails because no login holds both.
TEST_F(ListLogic, MatchTable) {
  ConnectionEntry e;
  e.id = "x";
  e.search_text = connection_search_text(QString::fromUtf8("Işık Prod"), "PRD", "srv.example", {"Cust / Sub", "Other"});
  const Json logins = J(R"([
    {"id": "l1", "client": "100", "user": "ALICE", "language": "EN"},
    {"id": "l2", "client": "200", "user": "bob", "language": "DE"}
  ])");
  // Hits on the connection's own text give "all", and so does "00", as it is in both clients, 100
  // and 200. A login id stands for a partial match, where the list shows just that login.
  struct Case {
    const char* search;
    const char* want;  // "all", "none" or the login ids
  } cases[] = {
      {"   ", "all"},
      {"prd", "all"},
      {"SRV.EX", "all"},
      {"cust", "all"},  // an outer folder's name
      {"sub", "all"},
      {"other", "all"},
      {"prd alice", "l1"},
      {"PRD Bob", "l2"},
      {"alice bob", "none"},  // two tokens in two different logins
      {"00", "all"},          // every login holds it
      {"en", "l1"},
      {"dp", "none"},  // last letter of the name and first of the system id
      {"prod\u00A0prd", "all"},
      {"zzz", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    const auto m = match_connection(e, logins, search_tokens(QString::fromUtf8(c.search)));
    const QString want = c.want;
    if (want == "none") {
      EXPECT_FALSE(m);
    } else if (want == "all") {
      ASSERT_TRUE(m);
      EXPECT_TRUE(m->all);
    } else {
      ASSERT_TRUE(m);
      // With all unset, logins names the matching ones; the row builder shows those and leaves out
      // the rest.
      EXPECT_FALSE(m->all);
      EXPECT_EQ(m->logins, QSet<QString>({want}));
    }
  }
  // Without logins only the connection's own text counts.
  EXPECT_FALSE(match_connection(e, Json::array(), search_tokens("alice")));
  // Login texts beyond ASCII are lowered like the rest; a client that is no text is absent.
  const Json other = J(R"([{"id": "t1", "user": "ÇAĞRI"}, {"id": "t2", "user": "Cagri", "client": 5},
                           {"id": "t3", "language": "İT"}])");
  // Folds the three outcomes into one set: empty for no match, the word "all" for a full match,
  // otherwise the ids of the matching logins.
  const auto logins_of = [&](const char* search) {
    const auto m = match_connection(e, other, search_tokens(QString::fromUtf8(search)));
    return m ? (m->all ? QSet<QString>{"all"} : m->logins) : QSet<QString>{};
  };
  EXPECT_EQ(logins_of("prd çağ"), QSet<QString>({"t1"}));
  // Accents are kept: AGR is in Cagri, but the first user has ğ where the search has g.
  EXPECT_EQ(logins_of("AGR"), QSet<QString>({"t2"}));
  // The client of t2 is the number 5, not text, so it is not searched.
  EXPECT_EQ(logins_of("prd 5"), QSet<QString>());
  EXPECT_EQ(logins_of(reinterpret_cast<const char*>(u8"i\u0307t")), QSet<QString>({"t3"}));
  EXPECT_EQ(logins_of("ri"), QSet<QString>({"t1", "t2"}));
}

TEST_F(ListLogic, LowerCasingIsTheSameInEveryLocale) {
  struct Case {
    const char* name;
    const char* search;
    bool hit;
  } cases[] = {
      {"ISTANBUL", "istanbul", true},                            // I lowers to i, never to dotless ı
      {"ISTANBUL", "ıstanbul", false}, {"ışık", "IŞIK", false},  // I still lowers to i
      {"ışık", "ışık", true},          {"İzmir", "İzmir", true},
      {"İzmir", "izmir", false},     // İ lowers to i with a combining dot
      {"straße", "STRASSE", false},  // no folding beyond lower-casing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" / ") + c.search);
    ConnectionEntry e;
    // The name is the only text here and there are no logins, so a hit can come from nothing else.
    e.search_text = connection_search_text(QString::fromUtf8(c.name), "", "", {});
    EXPECT_EQ(match_connection(e, Json::array(), search_tokens(QString::fromUtf8(c.search))).has_value(), c.hit);
  }
}

// ---- recent logins ----

TEST_F(ListLogic, LastConnectedParsesOnlyTheDayMonthYearForm) {
  // Day, month, hour and minute may have one digit, and several blanks may stand between date and
  // time. The year needs four digits, the day must exist in the calendar, and nothing may follow
  // the minute, not even a blank.
  struct Case {
    const char* text;
    const char* iso;  // "" : no timestamp
  } cases[] = {
      {"03.05.2024 14:07", "2024-05-03T14:07:00"},
      {"3.5.2024 4:7", "2024-05-03T04:07:00"},
      {"31.12.1999 23:59", "1999-12-31T23:59:00"},
      {"29.02.2024 00:00", "2024-02-29T00:00:00"},
      {"29.02.2023 00:00", ""},  // no such day
      {"31.04.2024 10:00", ""},
      {"32.01.2024 10:00", ""},
      {"01.13.2024 10:00", ""},
      {"01.01.2024 24:00", ""},
      {"01.01.2024 10:60", ""},
      {"01.01.24 10:00", ""},
      {"01.01.02024 10:00", ""},
      {"03/05/2024 14:07", ""},
      {"03.05.2024 14:07 ", ""},  // text left over
      {"03.05.2024T14:07", ""},
      {"03.05.2024   14:07", "2024-05-03T14:07:00"},
      {"00.05.2024 14:07", ""},
      {"01.01.0000 10:00", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto iso = last_connected_iso(QString::fromUtf8(c.text));
    // A missing result is compared as an empty text, which is how the table writes "no timestamp".
    EXPECT_EQ(iso.value_or(QString()), QString::fromUtf8(c.iso));
  }
}

// last_ts wins over last_connected: a3 is placed at 14:06:59, not in 2030. When last_ts is no
// text, as in a5, last_connected is used. Logins without a readable time, such as a4 and b2, are
// left out, and so is "gone", although its time is the newest.
TEST_F(ListLogic, RecentLoginsNewestFirstStableAndOnlyOfTheModel) {
  const Json profiles = J(R"({
    "a": {"logins": [
      {"id": "a1", "last_ts": "2024-05-03T14:07:30"},
      {"id": "a2", "last_connected": "03.05.2024 14:07"},
      {"id": "a3", "last_ts": "2024-05-03T14:06:59", "last_connected": "01.01.2030 10:00"},
      {"id": "a4", "last_connected": "03/05/2024 14:07"},
      {"id": "a5", "last_ts": 17, "last_connected": "01.01.2020 10:00"}
    ]},
    "gone": {"logins": [{"id": "g1", "last_ts": "2099-01-01T00:00:00"}]},
    "b": {"logins": [{"id": "b1", "last_ts": "2024-05-03T14:07:30"}, {"id": "b2"}]},
    "c": {"logins": "no list"}
  })");
  auto ids = [&](int limit) {
    QStringList out;
    for (const RecentLogin& r : recent_logins(
             profiles, [](const QString& c) { return c != "gone"; }, limit))
      out << r.cid + ":" + rec::text(*r.login, "id");
    return out;
  };
  // a1 and b1 have the same second and keep the order of the profiles. a2 has no seconds and
  // counts as 14:07:00, between them and a3.
  EXPECT_EQ(ids(5), QStringList({"a:a1", "b:b1", "a:a2", "a:a3", "a:a5"}));
  // The limit is applied after sorting: b1 is in the result although a2 and a3 are stored before
  // it.
  EXPECT_EQ(ids(2), QStringList({"a:a1", "b:b1"}));
  EXPECT_TRUE(recent_logins(J("{}"), [](const QString&) { return true; }).empty());
}

// ---- rows ----

struct Fixture {
  LandscapeRead ls;
  ConnectionModel model;
  Json profiles;
  // Made from profiles, so a test that edits profiles has to make it again before the next build.
  ProfileIndex index;
  Json colours = Json::object();
  // Ids of the rows remembered as open; a build reads them and leaves them as they are.
  QSet<QString> open;

  Fixture(LandscapeRead l, const char* conns, const char* profs) : ls(std::move(l)), profiles(J(profs)) {
    // The model reads the member ls, since the argument has been moved from by now. The index is
    // likewise made from the member profiles.
    model = build_connection_model(&ls, J(conns));
    index = ProfileIndex(profiles);
  }
  // Builds the rows from the fixture's present state. Without a cache everything is made anew,
  // which is the yardstick for builds that reuse kept rows.
  ListRows rows(const QString& search = {}, RowCache* cache = nullptr) const {
    return build_list_rows({model, profiles, index, colours, open, search_tokens(search), cache});
  }
};

// Row ids under `parent` ("" for the root) in order.
QStringList children(const ListRows& r, const QString& parent) {
  QStringList out;
  // The parent must be a row of the list: for an unknown id value() gives 0, and the children of
  // the first row would come back.
  const std::vector<int>& kids =
      parent.isEmpty() ? r.roots : r.rows[static_cast<size_t>(r.by_id.value(parent))].children;
  for (int i : kids) out << r.rows[static_cast<size_t>(i)].id();
  return out;
}

// The data holds one example of each special case: p has two folders, three logins and a default
// that is not the first; q has a single login and an unknown colour; u has no name; c-2 has no
// login; Empty has no member. The names "A" and "a" are equal once lowered and test the order of
// favourites.
Fixture shop() {
  return Fixture(
      landscape({{"p", "Prod", "PRD"}, {"q", "A", "QAS"}, {"d", "Dev", "DEV"}, {"u", "", "UNN"}},
                {{{"Cust"}, {"p", "q"}}, {{"Cust", "Sub"}, {"d", "p"}}, {{"Empty"}, {}}, {{NO_FOLDER}, {"u"}}}),
      R"({"c-1": {"name": "b", "folder": ""}, "c-2": {"name": "a"}})",
      R"({
      "p": {"favorite": true, "color": "teal", "default_login": "l2", "logins": [
        {"id": "l1", "client": "100", "user": "ALICE", "language": "EN"},
        {"id": "l2", "client": "200", "user": "BOB", "language": "DE"},
        {"id": "l3", "client": "", "user": "", "language": "", "last_ts": "2024-01-01T10:00:00"}]},
      "q": {"favorite": true, "color": "pink", "logins": [{"id": "q1", "client": "300", "user": "CAROL"}]},
      "c-1": {"favorite": true, "logins": [{"id": "x1", "client": ""}, {"id": "x2", "client": "9"}]},
      "c-2": {"favorite": true},
      "u": {"logins": [{"id": "u1", "last_connected": "02.01.2024 10:00"}]}
    })");
}

TEST_F(ListLogic, RowsWithoutSearch) {
  const Fixture f = shop();
  const ListRows r = f.rows();
  EXPECT_EQ(children(r, ""),
            QStringList({"G|FAV", "G|REC", "F|Cust", "F|Empty", "F|" + T("default_custom_folder"), "F|::other::"}));
  // Favourites by lower-cased name, equal names in model order: A, a, b, then Prod.
  EXPECT_EQ(children(r, "G|FAV"), QStringList({"V|q", "V|c-2", "V|c-1", "V|p"}));
  // u1 has just the day form, 2 January, and still comes before l3, whose last_ts is 1 January:
  // both forms are compared as times.
  EXPECT_EQ(children(r, "G|REC"), QStringList({"R|u|u1", "R|p|l3"}));
  // A folder's own connections come before its subfolders.
  EXPECT_EQ(children(r, "F|Cust"), QStringList({"C|Cust|p", "C|Cust|q", "F|Cust\x1FSub"}));
  // Path parts in a row id are joined by U+001F. The escape ends at the S, which is no hexadecimal
  // digit.
  EXPECT_EQ(children(r, "F|Cust\x1FSub"), QStringList({"C|Cust\x1FSub|d", "C|Cust\x1FSub|p"}));
  EXPECT_TRUE(children(r, "F|Empty").isEmpty());
  // Four landscape and two own connections. p has three connection rows here and counts once.
  EXPECT_EQ(r.count_text, "6 connections");

  const ListRow& p = *r.find("C|Cust|p");
  EXPECT_EQ(p.text(), "Prod");
  // Star, system id, client and user. The last two come from the default login l2, and (+2) counts
  // the other two logins.
  EXPECT_EQ(p.values(), (std::array<QString, 4>{"\u2605", "PRD", "200 (+2)", "BOB"}));
  EXPECT_EQ(p.tags(), QStringList({"conn", "fav", "col_teal"}));
  EXPECT_FALSE(p.open);
  EXPECT_EQ(children(r, "C|Cust|p"), QStringList({"C|Cust|p|L|l1", "C|Cust|p|L|l2", "C|Cust|p|L|l3"}));
  const ListRow& l2 = *r.find("C|Cust|p|L|l2");
  EXPECT_EQ(l2.text(), "200 \u00B7 BOB \u00B7 DE   \u2713 default");
  // A profile row takes its connection's colour mark, but not its star.
  EXPECT_EQ(l2.tags(), QStringList({"login", "col_teal"}));
  EXPECT_EQ(l2.values(), (std::array<QString, 4>{"", "", "200", "BOB"}));
  // Each empty part has its own placeholder, so the row stays readable when a login has neither
  // client, user nor language.
  EXPECT_EQ(r.find("C|Cust|p|L|l3")->text(), "--- \u00B7 (no user) \u00B7 --");

  EXPECT_EQ(r.find("C|Cust|q")->tags(), QStringList({"conn", "fav"}));  // "pink" is no mark
  EXPECT_TRUE(children(r, "C|Cust|q").isEmpty());                     // one login: no profile rows
  EXPECT_EQ(r.find("C|Cust|q")->values()[ColClient], "300");
  EXPECT_EQ(r.find("V|c-1")->values()[ColClient], " (+1)");  // default login without client
  EXPECT_EQ(r.find("V|c-1")->tags(), QStringList({"conn", "custom", "fav"}));
  EXPECT_EQ(r.find("V|c-2")->values(), (std::array<QString, 4>{"\u2605", "", "", ""}));
  EXPECT_EQ(r.find("C|::other::|u")->text(), "(unnamed)");
  EXPECT_EQ(r.find("R|u|u1")->text(), "(unnamed)  \u00B7  --- / ?");
  EXPECT_EQ(r.find("R|p|l3")->tags(), QStringList({"recent", "col_teal"}));
  EXPECT_EQ(r.find("R|p|l3")->values(), (std::array<QString, 4>{"", "PRD", "", ""}));

  // The map: favourites, recent, then folder by folder, each connection before its profiles.
  QStringList map;
  for (int i : r.iid_map) map << r.rows[static_cast<size_t>(i)].id();
  EXPECT_EQ(map.mid(0, 9), QStringList({"V|q", "V|c-2", "V|c-1", "V|c-1|L|x1", "V|c-1|L|x2", "V|p", "V|p|L|l1",
                                        "V|p|L|l2", "V|p|L|l3"}));
  EXPECT_EQ(map.mid(9, 3), QStringList({"R|u|u1", "R|p|l3", "C|Cust|p"}));
  // Group and folder rows are not in the map, so code that walks it may rely on a connection id.
  for (int i : r.iid_map) EXPECT_FALSE(r.rows[static_cast<size_t>(i)].cid().isEmpty());
  EXPECT_EQ(r.find("F|Cust")->folder(), QStringList({"Cust"}));
  EXPECT_FALSE(r.find("F|Cust")->mapped());
}

TEST_F(ListLogic, RowsWhileSearching) {
  Fixture f = shop();
  // One remembered folder and one remembered connection, to tell rows opened by the search from
  // rows that were open before.
  f.open = {"F|Empty", "C|Cust|p"};
  // A partial match: the connection opens with only its matching profile, in every place.
  ListRows r = f.rows(" prd alice ");
  EXPECT_TRUE(r.searching);
  // Recent is hidden during a search, and so are folders with no hit, even Empty, which is
  // remembered as open.
  EXPECT_EQ(children(r, ""), QStringList({"G|FAV", "F|Cust"}));
  EXPECT_EQ(children(r, "G|FAV"), QStringList({"V|p"}));
  EXPECT_EQ(children(r, "V|p"), QStringList({"V|p|L|l1"}));
  // A partial match opens the row although it is not in the open set; otherwise the login that
  // matched would stay out of sight.
  EXPECT_TRUE(r.find("V|p")->open);
  EXPECT_TRUE(r.find("F|Cust")->open);
  EXPECT_EQ(children(r, "F|Cust\x1FSub"), QStringList({"C|Cust\x1FSub|p"}));
  EXPECT_EQ(r.count_text, "1 of 6 connections");
  EXPECT_TRUE(r.partial.contains("p"));

  // The whole connection matched: all profiles, open only when remembered.
  r = f.rows("prod");
  EXPECT_EQ(children(r, "V|p").size(), 3);
  // The hit is in the name, so no login needs showing. This place of p was not remembered as open,
  // while the one in Cust, checked next, was.
  EXPECT_FALSE(r.find("V|p")->open);
  EXPECT_TRUE(r.find("C|Cust|p")->open);

  r = f.rows("nothing-like-it");
  // Without a hit not even the group rows are left.
  EXPECT_TRUE(r.rows.empty());
  EXPECT_EQ(r.count_text, "0 of 6 connections");

  // Blanks only are no search: Recent shows, every folder shows.
  r = f.rows(" \u00A0 ");
  EXPECT_FALSE(r.searching);
  EXPECT_TRUE(r.find("G|REC"));
  EXPECT_TRUE(r.find("F|Empty")->open);
  // The search had opened this folder, but that was never remembered, so it is shut again.
  EXPECT_FALSE(r.find("F|Cust")->open);
}

TEST_F(ListLogic, RowsFollowMembersChangedAfterTheModelWasIndexed) {
  Fixture f = shop();
  // Indexes the members ahead of the build. The steps below change the ids afterwards, and the
  // rows must follow the ids, not the older index.
  f.model.index_rows();
  EXPECT_EQ(children(f.rows(), "F|Cust"), QStringList({"C|Cust|p", "C|Cust|q", "F|Cust\x1FSub"}));
  // A new order (as the manual order makes it), then a member changed in place.
  FolderMembers& cust = f.model.folder_items[FolderPath{"Cust"}];
  cust.ids = QStringList({"q", "p"});
  EXPECT_EQ(children(f.rows(), "F|Cust"), QStringList({"C|Cust|q", "C|Cust|p", "F|Cust\x1FSub"}));
  // Brings the index up to date again, so that the next change is tested against a current one.
  f.model.index_rows();
  // One member is replaced in place. The number of members stays the same, so a check of the
  // length alone would miss it.
  cust.ids[1] = QStringLiteral("d");
  const ListRows r = f.rows();
  EXPECT_EQ(children(r, "F|Cust"), QStringList({"C|Cust|q", "C|Cust|d", "F|Cust\x1FSub"}));
  EXPECT_EQ(r.find("C|Cust|d")->text(), "Dev");
}

TEST_F(ListLogic, DuplicateRowIdsKeepTheFirstRow) {
  // Two logins sharing an id in a hand-edited file, both used recently.
  const Fixture f(landscape({{"s", "Sys", "S"}}, {{{"F"}, {"s"}}}), "{}", R"({"s": {"logins": [
      {"id": "same", "client": "1", "last_ts": "2024-01-02T00:00:00"},
      {"id": "same", "client": "2", "last_ts": "2024-01-01T00:00:00"}]}})");
  const ListRows r = f.rows();
  // Row ids must be unique because by_id finds rows by them, so the second login with the same id
  // gets no row.
  EXPECT_EQ(children(r, "C|F|s"), QStringList({"C|F|s|L|same"}));
  EXPECT_EQ(r.find("C|F|s|L|same")->values()[ColClient], "1");
  EXPECT_EQ(children(r, "G|REC"), QStringList({"R|s|same"}));
  // Equal sizes show that no two rows share an id.
  EXPECT_EQ(r.by_id.size(), static_cast<qsizetype>(r.rows.size()));
  // The count still includes both logins: the duplicate loses its row, not its place in the
  // profile.
  EXPECT_EQ(r.find("C|F|s")->values()[ColClient], "1 (+1)");
}

TEST_F(ListLogic, IdsWithBarsAreReadFromTheRowNeverFromItsId) {
  const Fixture f(landscape({{"A|L|B", "Odd|L|name", "ODD"}}, {{{"F|x"}, {"A|L|B"}}}), "{}",
                  R"({"A|L|B": {"logins": [{"id": "l1"}, {"id": "l2"}]}})");
  const ListRows r = f.rows();
  // Read by its bars, this id could just as well be login B of a connection A. The row therefore
  // carries its connection and login ids itself.
  const ListRow& conn = *r.find("C|F|x|A|L|B");
  EXPECT_EQ(conn.cid(), "A|L|B");
  EXPECT_FALSE(conn.lid());
  const ListRow& prof = *r.find("C|F|x|A|L|B|L|l2");
  EXPECT_EQ(prof.kind, RowKind::Profile);
  EXPECT_EQ(prof.cid(), "A|L|B");
  EXPECT_EQ(prof.lid(), "l2");
  EXPECT_EQ(find_profile_row(r, "A|L|B", "l2"), r.by_id.value("C|F|x|A|L|B|L|l2"));
}

// What a row shows and where it stands, for comparing two builds.
QStringList shown(const ListRows& r) {
  QStringList out;
  for (const ListRow& row : r.rows) {
    QStringList kids;
    // Children are written as ids, since an index by itself would say little when a comparison
    // fails.
    for (int i : row.children) kids << r.rows[static_cast<size_t>(i)].id();
    out << QStringList({row.id(), row.text(), QStringList(row.values().begin(), row.values().end()).join(u'/'),
                        row.tags().join(u','), row.lid().value_or("-"), row.open ? "open" : "shut", kids.join(u',')})
               .join(u'|');
  }
  return out;
}

TEST_F(ListLogic, RowsKeptAcrossRebuildsFollowEveryProfileChange) {
  Fixture f = shop();
  // One cache lives through the whole test, so a row kept from any earlier step can show up as
  // stale in a later one.
  RowCache cache;
  // Each change is made in place, as the details panel makes it; the next build with the
  // kept rows must show what a build from nothing shows.
  const auto check = [&](const char* what, const QString& search = {}) {
    // Edits such as push_back and erase move the logins in memory, so the index is made anew
    // before the rows are built.
    f.index = ProfileIndex(f.profiles);
    // The build with the cache must equal one made from nothing, so no step needs its expected
    // rows written out.
    EXPECT_EQ(shown(f.rows(search, &cache)), shown(f.rows(search))) << what;
  };
  check("first build");
  check("search", "prd");
  // Refers to the stored record itself, so it must not be used once "p" is erased below; later
  // steps look the record up again.
  Json& p = f.profiles["p"];
  p["logins"][1]["user"] = "ROBERT";
  check("user renamed");
  p["default_login"] = "l1";
  check("default changed");
  p["logins"][0]["language"] = "TR";
  check("language changed");
  // The client turns from text into a number and now counts as absent; a kept row would still show
  // 100.
  p["logins"][0]["client"] = 100;
  check("client no longer text");
  p["logins"][2]["id"] = "l9";
  check("login id changed", "prd");
  p["logins"].push_back(J(R"({"id": "l4", "client": "400", "user": "DAVE"})"));
  check("login added");
  // Of l1, l2, l9 and l4 the first three go. With one login left the connection has no profile
  // rows any more.
  p["logins"].erase(0);
  p["logins"].erase(0);
  p["logins"].erase(0);
  check("one login left");
  // This connection had no profile before. With two logins it gains profile rows and a user in its
  // own row.
  f.profiles["d"] = J(R"({"logins": [{"id": "d1", "user": "EVE"}, {"id": "d2"}]})");
  check("profile added");
  f.profiles.erase("p");
  check("profile removed");
  // A new order of a folder's members gives its connection rows new ids.
  f.model.folder_items[FolderPath{"Cust", "Sub"}].ids = QStringList({"p", "d"});
  // The member list was changed directly, so the index is renewed before the build.
  f.model.index_rows();
  check("members reordered");
  // The star and mark of a connection placed three times (a favourite, two folders).
  f.profiles["p"] = J(R"({"favorite": true, "color": "teal", "logins": [{"id": "a"}, {"id": "b", "user": "B"}]})");
  check("profile back");
  f.profiles["p"]["color"] = "red";
  check("mark changed", "prd");
  // This removes the row under Favorites and also takes the star from the rows in both folders.
  f.profiles["p"]["favorite"] = false;
  check("star taken");
  f.profiles["p"]["favorite"] = true;
  check("star back");
  // The entry's own texts, as a model made anew with the same cache gives them.
  ConnectionEntry& e = f.model.entries[static_cast<size_t>(f.model.index.value("p"))];
  // Just the name changes; the entry's search_text keeps the old one. That does not matter here,
  // as the checks from this point on build without a search.
  e.name = "Prod 2";
  check("renamed");
  e.sid = "PR2";
  check("system id changed");
  e.name.clear();
  check("name removed");
  e.source = "custom";
  check("now an own connection");
  // Row texts such as the default mark and "(unnamed)" depend on the language, so kept texts must
  // not outlive a switch.
  set_ui_language(QStringLiteral("de"));
  check("language changed");
  set_ui_language(QStringLiteral("en"));
  check("language back");
}

TEST_F(ListLogic, FolderColoursTagFolderRows) {
  Fixture f = shop();
  // The keys are folder paths joined by U+001F. An unknown colour name and a value that is no text
  // both give no mark, rather than an invalid tag.
  f.colours = J(R"({"Cust": "red", "Cust\u001fSub": "nope", "Empty": 3})");
  const ListRows r = f.rows();
  EXPECT_EQ(r.find("F|Cust")->tags(), QStringList({"folder", "col_red"}));
  EXPECT_EQ(r.find("F|Cust\x1FSub")->tags(), QStringList({"folder"}));
  EXPECT_EQ(r.find("F|Empty")->tags(), QStringList({"folder"}));
}

// ---- selection after a rebuild ----

TEST_F(ListLogic, SelectionTable) {
  const Fixture f = shop();
  const ListRows plain = f.rows();
  const ListRows search = f.rows("prd alice");
  const ListRows nothing = f.rows("zzz");
  using O = std::optional<QString>;
  struct Case {
    const char* name;
    // A reference, so the three builds above must outlive the table.
    const ListRows& rows;
    // The row id selected before the rebuild, then the current connection and login. They are
    // separate because a connection row can be selected while a login other than the default is
    // current.
    O before, cid, lid;
    const char* want_row;  // "" none
    O want_lid;
  } cases[] = {
      {"selected row kept", plain, "C|Cust|p", "p", "l1", "C|Cust|p", "l1"},
      {"profile row kept", plain, "C|Cust|p|L|l3", "p", "l3", "C|Cust|p|L|l3", "l3"},
      {"first row of current pair", plain, std::nullopt, "p", "l2", "V|p|L|l2", "l2"},
      {"recent row of current pair", plain, std::nullopt, "u", "u1", "R|u|u1", "u1"},
      {"connection row, default login", plain, std::nullopt, "q", "gone", "V|q", "q1"},
      {"current connection deleted", plain, "C|Cust|p", "deleted", "l1", "", std::nullopt},
      {"nothing current, no search", plain, std::nullopt, std::nullopt, std::nullopt, "", std::nullopt},
      {"search, nothing current: first profile of a partial match", search, std::nullopt, std::nullopt, std::nullopt,
       "V|p|L|l1", "l1"},
      {"search keeps the current connection", search, std::nullopt, "p", "l1", "V|p|L|l1", "l1"},
      {"search without the current connection", search, std::nullopt, "q", "q1", "V|p|L|l1", "l1"},
      {"no match", nothing, std::nullopt, "p", "l1", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row selected before is kept if it belongs to the current connection; then comes the
    // first row of the current pair, then the connection's row with its default login. "deleted"
    // gets nothing although the row C|Cust|p still exists. Falling back to the first hit happens
    // during a search alone.
    const ListSelection s = choose_selection(c.rows, f.index, c.before, c.cid, c.lid);
    const QString want = c.want_row;
    if (want.isEmpty()) {
      // With no row the connection and login are cleared too, so nothing stays current that the
      // list does not show.
      EXPECT_EQ(s.row, -1);
      EXPECT_FALSE(s.cid);
      EXPECT_FALSE(s.lid);
      continue;
    }
    ASSERT_GE(s.row, 0);
    EXPECT_EQ(c.rows.rows[static_cast<size_t>(s.row)].id(), want);
    EXPECT_EQ(s.cid, c.rows.rows[static_cast<size_t>(s.row)].cid());
    EXPECT_EQ(s.lid, c.want_lid);
  }
}

// ---- lookups ----

TEST_F(ListLogic, Lookups) {
  const Fixture f = shop();
  const ListRows r = f.rows();
  // Turns a row index into its id and -1 into an empty text, so a failed lookup shows up as a
  // plain mismatch instead of an access out of range.
  auto id = [&](int row) { return row < 0 ? QString() : r.rows[static_cast<size_t>(row)].id(); };
  // Of the places p has, the first in the list is taken, which is the one under Favorites.
  EXPECT_EQ(id(select_conn_row(r, "p", "l1")), "V|p|L|l1");
  EXPECT_EQ(id(select_conn_row(r, "p")), "V|p");
  EXPECT_EQ(id(select_conn_row(r, "u", "u1")), "R|u|u1");  // one profile, but in Recent
  EXPECT_EQ(id(select_conn_row(r, "q", "q1")), "V|q");     // one profile: its connection row
  // An empty login id means the connection as a whole; d has no profile at all.
  EXPECT_EQ(id(select_conn_row(r, "d", "")), "C|Cust\x1FSub|d");
  EXPECT_EQ(select_conn_row(f.rows("dev"), "p"), -1);  // hidden by the search
  EXPECT_EQ(id(first_connection_row(r)), "V|q");
  EXPECT_EQ(first_connection_row(f.rows("zzz")), -1);
  // Connection rows alone, in list order: neither its profile rows nor its row under Recent is
  // included.
  EXPECT_EQ(connection_row_ids(r, "p"), QStringList({"V|p", "C|Cust|p", "C|Cust\x1FSub|p"}));

  EXPECT_TRUE(any_login_has_user(f.profiles));
  // An empty user, a login without one, a profile without logins and a record that is no object
  // all count as no user.
  EXPECT_FALSE(any_login_has_user(J(R"({"a": {"logins": [{"user": ""}, {}]}, "b": {}, "c": 1})")));

  const std::vector<std::pair<QString, QString>> choices = {{"one", "l1"}, {"two", "l2"}};
  EXPECT_EQ(login_choice_label(choices, "l2"), "two");
  // An unknown login id falls back to the first choice, so there is a label to show.
  EXPECT_EQ(login_choice_label(choices, "other"), "one");
  const std::vector<std::pair<QString, QString>> modes = {{"auto", "Auto"}, {"cmdline", "Cmd"}};
  EXPECT_EQ(mode_key_for_label(modes, "Cmd"), "cmdline");
  // The same fallback the other way round: an unknown label gives the first key.
  EXPECT_EQ(mode_key_for_label(modes, "whatever"), "auto");

  EXPECT_EQ(default_lid(f.index.find("p")), "l2");
  // No default is stored for q, so its first login is used.
  EXPECT_EQ(default_lid(f.index.find("q")), "q1");
  // This profile exists but has no login, so there is no default to give.
  EXPECT_FALSE(default_lid(f.index.find("c-2")));
  EXPECT_FALSE(default_lid(nullptr));
  // For a connection without a profile the list of logins is empty, so callers can loop over it
  // without asking first.
  EXPECT_EQ(profile_logins(f.index.find("missing")).size(), 0u);
}

}  // namespace
