#include "ui/main/search_match.h"

#include "app/text_util.h"
#include "ui/main/connection_model.h"

#include <QVarLengthArray>

#include <algorithm>
#include <string_view>

namespace kelmarin {

QString search_lower(QString text) {
  const QChar* c = text.constData();
  const qsizetype n = text.size();
  bool upper = false;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = c[i].unicode();
    if (u >= 0x80) return text.toLower();
    upper = upper || (u >= 'A' && u <= 'Z');
  }
  if (!upper) return text;
  char16_t* w = reinterpret_cast<char16_t*>(text.data());
  for (qsizetype i = 0; i < n; ++i)
    if (w[i] >= 'A' && w[i] <= 'Z') w[i] = static_cast<char16_t>(w[i] + ('a' - 'A'));
  return text;
}

QStringList search_tokens(const QString& text) {
  const QString lower = search_lower(strip_ws(text));
  QStringList out;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= lower.size(); ++i) {
    const bool ws = i == lower.size() || is_ws(lower[i].unicode());
    if (ws) {
      if (start >= 0) out << lower.mid(start, i - start);
      start = -1;
    } else if (start < 0) {
      start = i;
    }
  }
  return out;
}

namespace {

// Whether `text` holds `token`: a vectorised scan for the token's first character, then a
// compare at each place it is found; most texts lack the first character or hold it a few
// times, so this is much quicker than a general substring search.
bool holds(QStringView text, QStringView token) {
  const qsizetype m = token.size();
  if (m == 0) return true;
  const qsizetype last = text.size() - m;
  const QChar first = token.front();
  const QStringView rest = token.sliced(1);
  for (qsizetype at = 0; at <= last;) {
    at = text.indexOf(first, at);
    if (at < 0 || at > last) return false;
    if (text.sliced(at + 1, m - 1) == rest) return true;
    ++at;
  }
  return false;
}

bool is_ascii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Whether the lower-cased `field` holds `token` (lower-cased already). Plain ASCII, which
// nearly every client, user and language is, is compared as it is stored.
bool field_holds(const Json& login, std::string_view key, const QString& token) {
  const Json* v = rec::find(login, key);
  if (!v || !v->is_string()) return token.isEmpty();
  const std::string& s = v->get_ref<const std::string&>();
  if (!is_ascii(s)) return search_lower(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))).contains(token);
  const qsizetype n = static_cast<qsizetype>(s.size());
  const qsizetype m = token.size();
  const QChar* t = token.constData();
  for (qsizetype i = 0; i + m <= n; ++i) {
    qsizetype k = 0;
    while (k < m && t[k].unicode() == static_cast<char16_t>(ascii_lower(s[static_cast<size_t>(i + k)]))) ++k;
    if (k == m) return true;
  }
  return false;
}

}  // namespace

std::optional<Match> match_connection(const ConnectionEntry& entry, const Json& logins, const QStringList& tokens) {
  if (tokens.isEmpty()) return Match::whole();
  // The tokens the connection's own text lacks; a login must hold each of them itself.
  QVarLengthArray<const QString*, 8> missing;
  for (const QString& t : tokens)
    if (!holds(entry.search_text, t)) missing.push_back(&t);
  if (missing.isEmpty()) return Match::whole();
  if (!logins.is_array() || logins.empty()) return std::nullopt;
  Match m;
  m.all = false;
  // A login's text is the connection's, then its client, user and language, each joined by
  // a space. A token holds no white space, so it lies in one of those parts whole; and
  // lower-casing goes character by character, so each part is lowered on its own.
  for (const Json& l : logins) {
    const bool all_held = std::all_of(missing.cbegin(), missing.cend(), [&l](const QString* t) {
      return field_holds(l, "client", *t) || field_holds(l, "user", *t) || field_holds(l, "language", *t);
    });
    if (all_held) m.logins.insert(rec::text(l, "id"));
  }
  if (m.logins.isEmpty()) return std::nullopt;
  if (m.logins.size() >= static_cast<qsizetype>(logins.size())) return Match::whole();
  return m;
}

}  // namespace kelmarin
