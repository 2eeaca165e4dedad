/*
 * Ranks logins by a timestamp compared as text. recent_logins asks login_timestamp for each login,
 * which falls back to last_connected_iso; that walks the text once with a Reader whose position
 * moves past each part it accepts. A login without a timestamp is left out before sorting, so it
 * takes no place in the result.
 */
#include "ui/main/recent_logins.h"

#include "app/text_util.h"

#include <QDate>

#include <algorithm>

namespace kelmarin {

namespace {

// Reads the fields of one fixed date form. Every field is followed by a non-digit or the
// end, so taking two digits whenever they are in range decides exactly as a backtracking
// pattern would.
struct Reader {
  const QString& s;
  qsizetype i = 0;

  int digit(qsizetype at) const {
    if (at >= s.size() || !s[at].isDigit()) return -1;
    return s[at].digitValue();
  }
  // Up to two digits in [lo, hi]; a one-digit day may stand after a blank.
  std::optional<int> field(int lo, int hi, bool space_pad = false) {
    // Two digits win when they are in range, else one is taken. For a day, "31" gives 31, while
    // "32" gives 3 and leaves the "2", on which the caller's test for the dot fails.
    const int a = digit(i);
    const int b = digit(i + 1);
    if (a >= 0 && b >= 0 && a * 10 + b >= lo && a * 10 + b <= hi) {
      i += 2;
      return a * 10 + b;
    }
    if (a >= lo && a <= hi) {
      i += 1;
      return a;
    }
    if (space_pad && i < s.size() && s[i] == QLatin1Char(' ')) {
      const int c = digit(i + 1);
      if (c >= 1) {
        i += 2;
        return c;
      }
    }
    return std::nullopt;
  }
  std::optional<int> year() {
    int v = 0;
    for (int k = 0; k < 4; ++k) {
      const int d = digit(i + k);
      if (d < 0) return std::nullopt;
      v = v * 10 + d;
    }
    i += 4;
    return v;
  }
  bool literal(QChar c) {
    if (i >= s.size() || s[i] != c) return false;
    ++i;
    return true;
  }
  bool blanks() {
    const qsizetype start = i;
    while (i < s.size() && is_ws(s[i].unicode())) ++i;
    return i > start;
  }
};

}  // namespace

std::optional<QString> last_connected_iso(const QString& text) {
  Reader r{text};
  const auto day = r.field(1, 31, true);
  if (!day || !r.literal(QLatin1Char('.'))) return std::nullopt;
  const auto month = r.field(1, 12);
  if (!month || !r.literal(QLatin1Char('.'))) return std::nullopt;
  const auto year = r.year();
  if (!year || !r.blanks()) return std::nullopt;
  const auto hour = r.field(0, 23);
  if (!hour || !r.literal(QLatin1Char(':'))) return std::nullopt;
  const auto minute = r.field(0, 59);
  if (!minute || r.i != text.size()) return std::nullopt;
  // The field ranges alone would let 31.2.2024 through; the calendar check rejects it.
  if (*year < 1 || !QDate::isValid(*year, *month, *day)) return std::nullopt;
  // Zero padding makes text order match time order: "5.3.2024 7:05" becomes "2024-03-05T07:05:00",
  // which sorts before "2024-03-05T10:00:00".
  return QStringLiteral("%1-%2-%3T%4:%5:00")
      .arg(*year, 4, 10, QLatin1Char('0'))
      .arg(*month, 2, 10, QLatin1Char('0'))
      .arg(*day, 2, 10, QLatin1Char('0'))
      .arg(*hour, 2, 10, QLatin1Char('0'))
      .arg(*minute, 2, 10, QLatin1Char('0'));
}

// A non-empty last_ts is returned unparsed and wins even when last_connected holds another time.
std::optional<QString> login_timestamp(const Json& login) {
  const QString ts = rec::text(login, "last_ts");
  if (!ts.isEmpty()) return ts;
  const QString lc = rec::text(login, "last_connected");
  if (lc.isEmpty()) return std::nullopt;
  return last_connected_iso(lc);
}

std::vector<RecentLogin> recent_logins(const Json& profiles, const std::function<bool(const QString&)>& in_model,
                                       int limit) {
  struct Entry {
    QString ts;
    RecentLogin rl;
  };
  std::vector<Entry> all;
  if (!profiles.is_object()) return {};
  for (const auto& [key, profile] : profiles.items()) {
    const QString cid = to_qs(key);
    if (!in_model(cid)) continue;
    for (const Json& l : rec::list(profile, "logins"))
      if (auto ts = login_timestamp(l)) all.push_back({std::move(*ts), {cid, &l}});
  }
  // All logins are sorted before the limit applies, since the newest may be stored last.
  std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.ts > b.ts; });
  std::vector<RecentLogin> out;
  // A limit of zero or below gives an empty list.
  for (size_t k = 0; k < all.size() && static_cast<int>(k) < limit; ++k) out.push_back(all[k].rl);
  return out;
}

}  // namespace kelmarin
