/*
 * Looks up UI texts and help documents by language and fills in their placeholders. The first
 * lookup loads the tables of all three languages from the program's Qt resources, and they stay
 * unchanged from then on. The current language is kept apart from them as an atomic index, written
 * by set_ui_language and read by LANG. T joins the two: it takes the current language's text, then
 * the English one, then the key itself, and hands the result to fill_placeholders when there are
 * values.
 */
#include "app/texts.h"

#include "app/constants.h"
#include "app/exception_text.h"
#include "platform/system.h"

#include <QFile>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>

namespace kelmarin {

namespace {

// Index into UI_LANGUAGES; Turkish until the language is first set at start.
std::atomic<int> g_lang{0};

struct Tables {
  TextTable tr, en, de;
  QString help_tr, help_en, help_de;
};

QByteArray read_resource(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

TextTable load_table(const QString& lang) {
  TextTable out;
  const QByteArray bytes = read_resource(QStringLiteral(":/i18n/%1.json").arg(lang));
  // The last argument turns exceptions off: broken or empty input gives a discarded value, which
  // is not an object, so the table stays empty and T falls back to English or the key.
  const auto doc = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (!doc.is_object()) return out;
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.value().is_string())
      out.emplace(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
  return out;
}

const Tables& tables() {
  // The language runs this initialiser once even when several threads arrive together; the others
  // wait until the tables are complete.
  static const Tables t = [] {
    Tables x;
    x.tr = load_table(QStringLiteral("tr"));
    x.en = load_table(QStringLiteral("en"));
    x.de = load_table(QStringLiteral("de"));
    x.help_tr = QString::fromUtf8(read_resource(QStringLiteral(":/help/help_tr.txt")));
    x.help_en = QString::fromUtf8(read_resource(QStringLiteral(":/help/help_en.txt")));
    x.help_de = QString::fromUtf8(read_resource(QStringLiteral(":/help/help_de.txt")));
    return x;
  }();
  return t;
}

bool is_name_char(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

const TextTable& text_table(const QString& lang) {
  // Static because the function returns a reference, which must outlive the call.
  static const TextTable empty;
  const Tables& t = tables();
  if (lang == QLatin1String("tr")) return t.tr;
  if (lang == QLatin1String("en")) return t.en;
  if (lang == QLatin1String("de")) return t.de;
  return empty;
}

QString help_text(const QString& lang) {
  const Tables& t = tables();
  if (lang == QLatin1String("tr")) return t.help_tr;
  if (lang == QLatin1String("de")) return t.help_de;
  return t.help_en;
}

std::vector<QString> placeholder_names(const QString& text) {
  std::vector<QString> names;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('{')) continue;
    qsizetype j = i + 1;
    while (j < text.size() && is_name_char(text[j])) ++j;
    // A name needs at least one character and a closing brace right after it, so "{}", "{a b}" and
    // an unclosed "{n" are plain text.
    if (j > i + 1 && j < text.size() && text[j] == QLatin1Char('}')) {
      QString name = text.mid(i + 1, j - i - 1);
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      // Go on from the closing brace; the loop's own step then moves past it.
      i = j;
    }
  }
  return names;
}

QString fill_placeholders(const QString& text, const TextValues& values) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('{')) {
      qsizetype j = i + 1;
      while (j < text.size() && is_name_char(text[j])) ++j;
      if (j > i + 1 && j < text.size() && text[j] == QLatin1Char('}')) {
        const QStringView name = QStringView(text).mid(i + 1, j - i - 1);
        // With a name given twice in values, the first entry wins.
        const auto hit = std::find_if(values.begin(), values.end(), [&](const auto& kv) { return kv.first == name; });
        if (hit != values.end()) {
          out += hit->second;
          i = j;
          continue;
        }
      }
    }
    // Ordinary characters come here, and so does a brace that opened no known placeholder; the
    // rest of it follows character by character. With n = 3 only, "{n} of {m}" gives "3 of {m}".
    out += text[i];
  }
  return out;
}

QString T(const QString& key) {
  const QString lang = LANG();
  const TextTable& table = text_table(lang);
  if (auto it = table.find(key); it != table.end()) return it->second;
  const TextTable& en = text_table(QStringLiteral("en"));
  if (auto it = en.find(key); it != en.end()) return it->second;
  return key;
}

QString T(const QString& key, const TextValues& values) {
  const QString raw = T(key);
  if (values.empty()) return raw;
  return fill_placeholders(raw, values);
}

QString language_for_windows_id(std::optional<int> primary_id) {
  // An empty optional equals no number, so a missing id passes both tests and ends at English.
  if (primary_id == 31) return QStringLiteral("tr");
  if (primary_id == 7) return QStringLiteral("de");
  return QStringLiteral("en");
}

QString detect_system_language() { return language_for_windows_id(platform::ui_language_primary_id()); }

QString set_ui_language(const QString& setting) {
  QString lang;
  if (setting.isEmpty() || setting == QLatin1String("system")) lang = detect_system_language();
  else if (UI_LANGUAGES.contains(setting)) lang = setting;
  else lang = QStringLiteral("en");
  // LANG passes this index to at(), so lang must be an entry of UI_LANGUAGES; indexOf gives -1 for
  // anything else.
  g_lang.store(static_cast<int>(UI_LANGUAGES.indexOf(lang)));
  return lang;
}

QString LANG() { return UI_LANGUAGES.at(g_lang.load()); }

QString exception_text(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
  }
  // Reached when the thrown object is not a std::exception and so carries no message to show.
  return T(QStringLiteral("err_unknown"));
}

}  // namespace kelmarin
