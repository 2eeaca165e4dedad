#pragma once
// The UI text table and the UI language. Safe to call from any thread: the tables are
// read-only once loaded and the current language is a single atomic value.
#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kelmarin {

using TextValues = std::vector<std::pair<QString, QString>>;
using TextTable = std::map<QString, QString>;

// The text of `key` in the current UI language (English for a language without texts);
// the key itself when the table lacks it. Without values the raw text comes back.
QString T(const QString& key);
// The same, with the named placeholders ("{n}", "{e}", ...) filled in one pass: a filled
// value is never read again, and a placeholder without a value stays as written.
QString T(const QString& key, const TextValues& values);

// Fills named placeholders of a text in one pass (the rule T uses).
QString fill_placeholders(const QString& text, const TextValues& values);
// The placeholder names a text uses, in order of first appearance.
std::vector<QString> placeholder_names(const QString& text);

// The whole table of one language ("tr", "en", "de"); empty for another code.
const TextTable& text_table(const QString& lang);
// The help document of one language; English for an unknown code.
QString help_text(const QString& lang);

// Language detection from a Windows primary language id: 31 is Turkish, 7 German,
// anything else (or no answer) English.
QString language_for_windows_id(std::optional<int> primary_id);
QString detect_system_language();
// Takes a value of the setting `ui_lang`: empty or "system" follow Windows, "tr", "en" and
// "de" stand as they are, anything else gives "en". Sets and returns the language.
QString set_ui_language(const QString& setting);
// The current UI language; "tr" until set_ui_language runs.
QString LANG();

}  // namespace kelmarin
