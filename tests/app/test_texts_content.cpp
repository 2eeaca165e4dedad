#include "app/constants.h"
#include "app/texts.h"

#include "test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>

using namespace kelmarin;

namespace {

const QStringList kLangs = {"tr", "en", "de"};

// The sixteen columns of the team workbook, in column order.
const QStringList kTeamFields = {"consultant", "sid",      "client",    "user",        "password",     "language",
                                 "vpn_client", "vpn_url",  "vpn_group", "vpn_user",    "vpn_password", "vpn_notes",
                                 "fiori_url",  "rdp_host", "rdp_user",  "rdp_password"};

const QStringList kTourSteps = {"tour_list",   "tour_search",   "tour_login",
                                "tour_status", "tour_commands", "tour_connect"};

QStringList required_keys() {
  QStringList keys;
  const QString text = QString::fromUtf8(test::read_file(test::fixtures_dir() + "/app/required_keys.txt"));
  for (const QString& line : text.split('\n')) {
    const QString k = line.trimmed();
    if (!k.isEmpty()) keys << k;
  }
  return keys;
}

// Keys that the program builds from a prefix and a member of a fixed table.
QStringList family_keys() {
  QStringList keys;
  for (const auto& m : mark_colors()) keys << "color_" + m.name;
  keys << "color_none";
  for (const QString& k : PW_MODE_KEYS) keys << "mode_" + k;
  for (const QString& k : THEME_KEYS) keys << "theme_" + k;
  for (const QString& k : DENSITY_KEYS) keys << "density_" + k;
  for (const QString& k : LINK_TYPES) keys << "link_type_" + k << "link_hint_" + k;
  for (const QString& f : kTeamFields) keys << "tpl_" + f;
  for (const QString& s : kTourSteps) keys << s + "_t" << s + "_b";
  return keys;
}

// A header cell as the team workbook reader compares it: trimmed, lower case, no "*",
// inner white space runs collapsed to one blank.
QString norm_header(const QString& h) {
  QString s = h.trimmed().toLower();
  s.remove('*');
  return s.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).join(' ');
}

// A help line is a heading when it holds a cased letter, no lower-case letter and is short.
bool is_heading(const QString& line) {
  if (line.isEmpty() || line.size() >= 40) return false;
  bool cased = false;
  for (QChar c : line) {
    if (c.isLower()) return false;
    if (c.isUpper() || c.isTitleCase()) cased = true;
  }
  return cased;
}

qsizetype leading_blanks(const QString& s) {
  qsizetype n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  return n;
}

}  // namespace

TEST(TextsContent, EveryRequiredAndBuiltKeyHasTextInEveryLanguage) {
  const QStringList required = required_keys();
  ASSERT_GT(required.size(), 400);
  QStringList all = required + family_keys();
  for (const QString& lang : kLangs) {
    const TextTable& table = text_table(lang);
    for (const QString& key : all) {
      auto it = table.find(key);
      ASSERT_NE(it, table.end()) << lang.toStdString() << " lacks " << key.toStdString();
      EXPECT_FALSE(it->second.trimmed().isEmpty()) << lang.toStdString() << " " << key.toStdString();
    }
    // A text that reads as its own key is a stand-in, not a translation.
    for (const auto& [key, text] : table) EXPECT_NE(key, text) << lang.toStdString() << " " << key.toStdString();
  }
}

TEST(TextsContent, LayoutOfTextsIsKeptAcrossLanguages) {
  const TextTable& en = text_table("en");
  for (const QString lang : {"tr", "de"}) {
    const TextTable& other = text_table(lang);
    for (const auto& [key, text] : en) {
      auto it = other.find(key);
      if (it == other.end()) continue;
      const std::string where = lang.toStdString() + " " + key.toStdString();
      const QString& t = it->second;
      EXPECT_EQ(leading_blanks(t), leading_blanks(text)) << where;
      EXPECT_EQ(t.count('\n'), text.count('\n')) << where;
      EXPECT_EQ(t.count("  ·  "), text.count("  ·  ")) << where;
      EXPECT_EQ(t.count("  •  "), text.count("  •  ")) << where;
    }
  }
  // Status fragments that are appended to another text start with two blanks.
  for (const QString& lang : kLangs)
    for (const QString key :
         {"st_warn", "st_waiting", "st_saved_vault", "st_vpn_pw_fail", "st_vpn_nokeyring", "st_snc_note"})
      EXPECT_TRUE(text_table(lang).at(key).startsWith("  ") && !text_table(lang).at(key).startsWith("   "))
          << lang.toStdString() << " " << key.toStdString();
}

TEST(TextsContent, LanguageIndependentTexts) {
  for (const QString& lang : kLangs) {
    const TextTable& t = text_table(lang);
    EXPECT_EQ(t.at("app_title"), APP_NAME);
    EXPECT_EQ(t.at("tour_step"), "{i} / {n}");
    EXPECT_EQ(t.at("tpl_filename"), text_table("en").at("tpl_filename"));
    EXPECT_EQ(t.at("tpl_sid"), "SID");
  }
}

// A team workbook written in one language must read back in any other: no header of one
// field may equal, after normalisation, the header of another field in any language.
TEST(TextsContent, TeamHeadersNeverCollideAcrossFieldsOrLanguages) {
  std::map<QString, QString> owner;  // normalised header -> field
  for (const QString& lang : kLangs)
    for (const QString& f : kTeamFields) {
      const QString h = norm_header(text_table(lang).at("tpl_" + f));
      ASSERT_FALSE(h.isEmpty());
      auto [it, fresh] = owner.emplace(h, f);
      EXPECT_EQ(it->second, f) << lang.toStdString() << " header '" << h.toStdString() << "' of " << f.toStdString()
                               << " is also the header of " << it->second.toStdString();
    }
  // The instructions sheet names the two required columns in its own language.
  for (const QString& lang : kLangs) {
    const TextTable& t = text_table(lang);
    EXPECT_TRUE(t.at("tpl_info").contains(t.at("tpl_consultant") + ", " + t.at("tpl_sid"))) << lang.toStdString();
  }
}

TEST(TextsContent, HelpDocumentsShareOneStructure) {
  std::vector<int> first_headings;
  for (const QString& lang : kLangs) {
    const std::string l = lang.toStdString();
    const QString doc = help_text(lang);
    ASSERT_TRUE(doc.endsWith('\n')) << l;
    EXPECT_FALSE(doc.contains('\r')) << l;
    QStringList lines = doc.split('\n');
    lines.removeLast();  // after the final line feed
    ASSERT_EQ(lines.size(), 57) << l;

    std::vector<int> headings;
    for (int i = 0; i < lines.size(); ++i) {
      const QString& line = lines[i];
      if (is_heading(line)) {
        headings.push_back(i + 1);
        EXPECT_GE(line.size(), 5) << l << " line " << i + 1;
        EXPECT_LE(line.size(), 29) << l << " line " << i + 1;
        // Every section but the first follows one blank line.
        if (i > 0) {
          EXPECT_TRUE(lines[i - 1].isEmpty()) << l << " line " << i + 1;
        }
        EXPECT_FALSE(i + 1 < lines.size() && lines[i + 1].isEmpty()) << l << " empty section at " << i + 1;
      } else if (line.isEmpty()) {
        EXPECT_TRUE(i + 1 < lines.size() && is_heading(lines[i + 1])) << l << " stray blank line " << i + 1;
      } else {
        EXPECT_FALSE(line.startsWith(' ') || line.endsWith(' ')) << l << " line " << i + 1;
        if (line.startsWith(QChar(0x2022))) {
          EXPECT_TRUE(line.startsWith(QString(QChar(0x2022)) + ' ')) << l << " line " << i + 1;
        }
      }
    }
    EXPECT_EQ(headings.size(), 13u) << l;
    EXPECT_EQ(headings.front(), 1) << l;
    // The sections stand at the same line numbers in every language.
    if (first_headings.empty()) first_headings = headings;
    else EXPECT_EQ(headings, first_headings) << l;
  }
  // Headings in capitals that the Turkish and German documents rely on.
  EXPECT_TRUE(help_text("de").startsWith("ERSTE SCHRITTE\n"));
  EXPECT_TRUE(help_text("tr").contains("\nGİRİŞ PROFİLLERİ\n"));
  EXPECT_TRUE(is_heading("SHARING (EXPORT / IMPORT)"));
  EXPECT_FALSE(is_heading("12 / 34"));
  // An unknown code falls back to English.
  EXPECT_EQ(help_text("fr"), help_text("en"));
}
