/*
 * Builds random passwords by drawing, shuffling and rejecting. The requested length, a number or a
 * text, is first brought into the permitted range, and the builder relies on this: it writes four
 * fixed positions and its check reads the first character. A draw that fails the check is
 * discarded whole and made anew.
 */
#include "launch/password_gen.h"

#include "app/constants.h"
#include "platform/secure_random.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace kelmarin {

int password_length(long long length) {
  if (length == 0) return PW_LENGTH_DEFAULT;
  return static_cast<int>(std::clamp<long long>(length, PW_LENGTH_MIN, PW_LENGTH_MAX));
}

int password_length(const QString& length) {
  if (length.isEmpty()) return PW_LENGTH_DEFAULT;
  const QString t = length.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  // Also met by white space alone and by a lone sign: only a text of no characters at all gives
  // the default.
  if (i == t.size()) throw std::invalid_argument("password length is not a whole number");
  long long value = 0;
  for (; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c < u'0' || c > u'9') throw std::invalid_argument("password length is not a whole number");
    // Anything this large is limited to the maximum anyway; saturate instead of overflowing.
    value = std::min<long long>(value * 10 + (c - u'0'), std::numeric_limits<int>::max());
  }
  // So "-5" becomes 8, "12" stays 12 and "100" becomes 40.
  return static_cast<int>(std::clamp<long long>(negative ? -value : value, PW_LENGTH_MIN, PW_LENGTH_MAX));
}

namespace {

bool acceptable(const QString& pw) {
  if (!(PW_UPPER.contains(pw[0]) || PW_LOWER.contains(pw[0]))) return false;
  for (qsizetype i = 0; i + 2 < pw.size(); ++i)
    if (pw[i] == pw[i + 1] && pw[i] == pw[i + 2]) return false;
  return true;
}

QChar pick(platform::SecureRandom& rng, const QString& pool) {
  return pool[static_cast<qsizetype>(rng.uniform(static_cast<std::uint32_t>(pool.size())))];
}

QString make_password(int n) {
  platform::SecureRandom rng;
  QString pw(n, QChar());
  for (;;) {
    // One of each pool guarantees every class; the shuffle then hides where they stand.
    pw[0] = pick(rng, PW_UPPER);
    pw[1] = pick(rng, PW_LOWER);
    pw[2] = pick(rng, PW_DIGIT);
    pw[3] = pick(rng, PW_SPECIAL);
    for (int k = 4; k < n; ++k) pw[k] = pick(rng, PW_POOL);
    // j may equal i, hence the + 1: for i = 7 it is drawn from 0 to 7. Leaving i out would bar a
    // character from keeping its place and skew the order.
    for (int i = n - 1; i >= 1; --i) {
      const auto j = static_cast<qsizetype>(rng.uniform(static_cast<std::uint32_t>(i) + 1));
      std::swap(pw[i], pw[j]);
    }
    if (acceptable(pw)) return pw;
  }
}

}  // namespace

QString generate_password(long long length) { return make_password(password_length(length)); }

QString generate_password(const QString& length) { return make_password(password_length(length)); }

}  // namespace kelmarin
