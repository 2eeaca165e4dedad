/*
 * Tests the text tables and their lookup: fallbacks, placeholders, choice of language and use from
 * several threads. Two further tests check the content itself, comparing the languages with each
 * other and searching the program's sources for keys that the English table lacks. The current
 * language is process-wide, so the tests that change it hold a LangGuard.
 */
#include "app/texts.h"

#include "test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace kelmarin;

namespace {
// Remembers the language when it is built and restores it on leaving the scope, also after an
// early return. It must therefore be declared before the first set_ui_language of a test.
struct LangGuard {
  QString saved = LANG();
  ~LangGuard() { set_ui_language(saved); }
};
}  // namespace

TEST(Texts, LookupFallsBackAndShowsMissingKeys) {
  LangGuard g;
  set_ui_language("en");
  EXPECT_EQ(T("btn_cancel"), "Cancel");
  EXPECT_EQ(T("no_such_key_anywhere"), "no_such_key_anywhere");
  EXPECT_EQ(T("no_such_key_anywhere", {{"n", "1"}}), "no_such_key_anywhere");
  // Without values the raw text comes back, placeholders included.
  EXPECT_EQ(T("ask_conn_del"), "Delete connection '{n}'?");
  EXPECT_EQ(T("app_title"), "Kelmarin");
}

TEST(Texts, PlaceholdersAreFilledInOnePass) {
  struct Case {
    QString text;
    TextValues values;
    QString want;
  } cases[] = {
      {"Delete '{n}'?", {{"n", "PRD"}}, "Delete 'PRD'?"},
      {"{a}{b}{a}", {{"a", "1"}, {"b", "2"}}, "121"},
      // A value holding a placeholder is never expanded again.
      {"error: {e}", {{"e", "bad {e} and {n}"}, {"n", "X"}}, "error: bad {e} and {n}"},
      // Extra values are ignored; a missing one leaves its placeholder standing.
      {"{n} of {m}", {{"n", "3"}, {"zz", "?"}}, "3 of {m}"},
      {"braces { } {} {1x", {{"x", "no"}}, "braces { } {} {1x"},
      {"{n}", {{"n", ""}}, ""},
      {"ünï {n} çöde", {{"n", "ğ"}}, "ünï ğ çöde"},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_placeholders(c.text, c.values), c.want) << c.text.toStdString();
}

TEST(Texts, LanguageDetectionAndSetting) {
  LangGuard g;
  EXPECT_EQ(language_for_windows_id(31), "tr");
  EXPECT_EQ(language_for_windows_id(7), "de");
  EXPECT_EQ(language_for_windows_id(9), "en");
  // An id without a table of its own falls back to English, as does a missing id below.
  EXPECT_EQ(language_for_windows_id(12), "en");
  EXPECT_EQ(language_for_windows_id(std::nullopt), "en");

  // Depends on the machine, so it is read once and used as the expected value for "" and "system".
  // Other unknown settings, "TR" in capitals among them, give English.
  const QString system = detect_system_language();
  struct Case {
    QString setting, want;
  } cases[] = {{"tr", "tr"}, {"en", "en"}, {"de", "de"}, {"fr", "en"}, {"TR", "en"}, {"", system}, {"system", system}};
  for (const auto& c : cases) {
    EXPECT_EQ(set_ui_language(c.setting), c.want) << c.setting.toStdString();
    EXPECT_EQ(LANG(), c.want);
  }
}

TEST(Texts, LookupFollowsTheLanguageAndIsSafeOnThreads) {
  LangGuard g;
  set_ui_language("de");
  // Fetched before the threads start, so that they have a fixed German text to compare with.
  const QString de = T("btn_cancel");
  set_ui_language("en");
  std::vector<std::thread> workers;
  // The workers count mismatches here instead of using test macros, and the total is checked once
  // after they have ended.
  std::atomic<int> bad{0};
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([&] {
      for (int k = 0; k < 2000; ++k) {
        const QString t = T("btn_cancel");
        // The language may change between two lookups, so either text is right; anything else
        // would be a torn or missing one.
        if (t != "Cancel" && t != de) ++bad;
      }
    });
  for (int k = 0; k < 2000; ++k) set_ui_language(k % 2 ? "en" : "de");
  // The workers hold a reference to bad, so they must end before it is read or goes out of scope.
  for (auto& w : workers) w.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST(Texts, LanguageFilesHaveTheSameKeysAndPlaceholders) {
  const TextTable& en = text_table("en");
  // Guards the comparisons below, which would pass trivially on tables that failed to load and are
  // empty.
  ASSERT_GT(en.size(), 400u);
  for (const QString lang : {"tr", "de"}) {
    const TextTable& other = text_table(lang);
    std::set<QString> a, b;
    for (const auto& [k, v] : en) a.insert(k);
    for (const auto& [k, v] : other) b.insert(k);
    EXPECT_EQ(a, b) << lang.toStdString();
    for (const auto& [k, v] : en) {
      auto it = other.find(k);
      // A missing key was already reported by comparing the sets; going on would dereference the
      // end iterator.
      if (it == other.end()) continue;
      auto pa = placeholder_names(v), pb = placeholder_names(it->second);
      // Word order differs between languages, so placeholders are compared sorted. Repeats are
      // kept, so a name used twice in English must occur twice in the translation.
      std::sort(pa.begin(), pa.end());
      std::sort(pb.begin(), pb.end());
      EXPECT_EQ(pa, pb) << lang.toStdString() << " " << k.toStdString();
    }
  }
  EXPECT_TRUE(text_table("fr").empty());
}

// Every key that the program looks up literally must be in the table. A literal followed by
// "+" is the prefix of a key family, whose members the content tests check.
TEST(Texts, EveryKeyUsedInTheCodeExists) {
  // T("btn_cancel") yields btn_cancel, with or without QStringLiteral around the text. The word
  // boundary keeps out longer names that end in T, and the lookahead drops a literal that a plus
  // sign follows, also past a closing bracket.
  const QRegularExpression call(
      QString::fromLatin1(R"re(\bT\(\s*(?:QStringLiteral\()?"([a-z][a-z0-9_]*)"(?!\s*\)?\s*\+))re"));
  const TextTable& en = text_table("en");
  // Reads the source tree while the test runs, so the sources must be present on the machine that
  // runs it.
  QDirIterator it(test::source_dir() + "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  int seen = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString src = QString::fromUtf8(f.readAll());
    for (auto m = call.globalMatch(src); m.hasNext();) {
      const QString key = m.next().captured(1);
      ++seen;
      EXPECT_TRUE(en.count(key)) << key.toStdString() << " in " << path.toStdString();
    }
  }
  (void)seen;
}
