#include "ui/main/search_match.h"

#include "app/text_util.h"
#include "ui/main/connection_model.h"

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
bool holds_all(const QString& text, const QStringList& tokens) {
  for (const QString& t : tokens)
    if (!text.contains(t)) return false;
  return true;
}
}  // namespace

std::optional<Match> match_connection(const ConnectionEntry& entry, const Json& logins, const QStringList& tokens) {
  if (tokens.isEmpty() || holds_all(entry.search_text, tokens)) return Match::whole();
  if (!logins.is_array() || logins.empty()) return std::nullopt;
  Match m;
  m.all = false;
  const QChar sp = QLatin1Char(' ');
  // The login's own part is lowered on its own: the connection's part already is, and
  // lower-casing works character by character.
  for (const Json& l : logins) {
    const QString own = search_lower(rec::text(l, "client") + sp + rec::text(l, "user") + sp + rec::text(l, "language"));
    if (holds_all(entry.search_text + sp + own, tokens)) m.logins.insert(rec::text(l, "id"));
  }
  if (m.logins.isEmpty()) return std::nullopt;
  if (m.logins.size() >= static_cast<qsizetype>(logins.size())) return Match::whole();
  return m;
}

}  // namespace kelmarin
