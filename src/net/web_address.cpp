/*
 * Prepares typed addresses for opening. The launchpad address is split into parts, its query is
 * decoded into name and value pairs, missing login parameters are appended, and everything is
 * encoded and joined again. A plain web address only gets a scheme when it has none. The check for
 * browser addresses looks at the leading characters alone and does not parse the rest.
 */
#include "net/web_address.h"

#include "app/text_util.h"
#include "app/url_split.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <utility>
#include <vector>

namespace kelmarin {

namespace {

void check_bracketed_host(const QString& host) {
  if (host.startsWith(u'v')) {
    static const QRegularExpression future(QStringLiteral("\\Av[a-fA-F0-9]+\\..+\\z"));
    if (!future.match(host).hasMatch()) throw AddressError("IPvFuture address is invalid");
    return;
  }
  QHostAddress addr;
  if (!addr.setAddress(host)) throw AddressError("Invalid IPv6 URL");
  if (addr.protocol() == QAbstractSocket::IPv4Protocol) throw AddressError("An IPv4 address cannot be in brackets");
}

// The generic split, with the bracketed host checked.
UrlParts split_address(const QString& url) {
  UrlParts out = split_url(url);
  const bool open = out.netloc.contains(u'['), close = out.netloc.contains(u']');
  if (open != close) throw AddressError("Invalid IPv6 URL");
  if (open && close) {
    // Takes the text between the first "[" and the next "]": "[::1]:8000" gives "::1", and the
    // port is not checked.
    const QString after = out.netloc.section(u'[', 1);
    check_bracketed_host(after.left(after.indexOf(u']')));
  }
  return out;
}

int hex_value(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// UTF-8 with every maximal invalid part (a stray byte, or the valid start of a sequence
// that breaks off) replaced by one U+FFFD, the replacement rule of the Unicode standard.
// QString::fromUtf8 gives one U+FFFD per byte of a broken sequence instead.
QString decode_utf8(const QByteArray& bytes) {
  QString out;
  const qsizetype n = bytes.size();
  const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
  qsizetype i = 0;
  while (i < n) {
    const unsigned char b = at(i);
    if (b < 0x80) {
      out += QChar(b);
      ++i;
      continue;
    }
    int len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    char32_t cp = 0;
    // Lead bytes C0, C1, F5 and above, and stray continuation bytes, keep len 0 and become one
    // U+FFFD. The narrowed second-byte ranges shut out overlong forms (E0, F0), surrogates (ED)
    // and values above U+10FFFF (F4).
    if (b >= 0xC2 && b <= 0xDF) len = 2, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) len = 3, cp = b & 0x0F, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
    else if (b >= 0xF0 && b <= 0xF4) len = 4, cp = b & 0x07, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    qsizetype k = i + 1;
    for (; len && k < i + len && k < n; ++k) {
      const unsigned char c = at(k);
      if (c < (k == i + 1 ? lo : 0x80) || c > (k == i + 1 ? hi : 0xBF)) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (len && k == i + len) {
      out += QString::fromUcs4(&cp, 1);
    } else {
      out += QChar(QChar::ReplacementCharacter);
    }
    // After a broken sequence k stands on the byte that broke it, which is then read afresh: E2 82
    // 41 gives U+FFFD and "A".
    i = k;
  }
  return out;
}

// Percent escapes decoded as UTF-8 within each run of ASCII text; invalid bytes become
// U+FFFD and an escape that is not two hexadecimal digits stays as written.
QString unquote(const QString& s) {
  QString out;
  qsizetype i = 0;
  while (i < s.size()) {
    if (s[i].unicode() >= 128) {
      out += s[i++];
      continue;
    }
    QByteArray bytes;
    // The whole ASCII run is gathered before decoding, since one character may span several
    // escapes: "%C3%A9" must reach decode_utf8 as two bytes together.
    while (i < s.size() && s[i].unicode() < 128) {
      if (s[i] == u'%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
        bytes += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
        i += 3;
      } else {
        bytes += static_cast<char>(s[i].unicode());
        ++i;
      }
    }
    out += decode_utf8(bytes);
  }
  return out;
}

// Plus signs are replaced before the escapes are decoded, so "%2B" still comes out as a real plus.
QString unquote_plus(QString s) { return unquote(s.replace(u'+', u' ')); }

// Works on UTF-8 bytes, so a character outside ASCII becomes several escapes: "a é" gives
// "a+%C3%A9".
QString quote_plus(const QString& s) {
  static const char* hex = "0123456789ABCDEF";
  QString out;
  for (const char b : s.toUtf8()) {
    const auto u = static_cast<unsigned char>(b);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '.' ||
        u == '-' || u == '~') {
      out += QChar(u);
    } else if (u == ' ') {
      out += u'+';
    } else {
      out += u'%';
      out += QChar(hex[u >> 4]);
      out += QChar(hex[u & 15]);
    }
  }
  return out;
}

std::vector<std::pair<QString, QString>> parse_query(const QString& query) {
  std::vector<std::pair<QString, QString>> pairs;
  for (const QString& field : query.split(u'&')) {
    if (field.isEmpty()) continue;
    // Only the first "=" separates: "a=b=c" has the value "b=c". A field without one gets an empty
    // value and is written back as "name=".
    const qsizetype eq = field.indexOf(u'=');
    if (eq < 0) pairs.emplace_back(unquote_plus(field), QString());
    else pairs.emplace_back(unquote_plus(field.left(eq)), unquote_plus(field.mid(eq + 1)));
  }
  return pairs;
}

}  // namespace

QString fiori_url(const QString& url, const QString& client, const QString& language) {
  QString text = strip_ws(url);
  if (text.isEmpty()) return {};
  if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("https://"));
  // May throw AddressError, which passes through to the caller.
  const UrlParts parts = split_address(text);

  auto pairs = parse_query(parts.query);
  bool has_client = false, has_language = false;
  for (const auto& [name, value] : pairs) {
    const QString lower = name.toLower();
    // Names are compared without regard to case, and a parameter already present wins even when
    // its value is empty.
    has_client = has_client || lower == QLatin1String("sap-client");
    has_language = has_language || lower == QLatin1String("sap-language");
  }
  if (!client.isEmpty() && !has_client) pairs.emplace_back(QStringLiteral("sap-client"), client);
  if (!language.isEmpty() && !has_language) pairs.emplace_back(QStringLiteral("sap-language"), language);

  QStringList encoded;
  // The whole query is encoded anew, not just the added pairs, so its spelling may change: "%20"
  // comes back as "+".
  for (const auto& [name, value] : pairs) encoded << quote_plus(name) + u'=' + quote_plus(value);
  const QString query = encoded.join(u'&');

  QString out;
  if (!parts.scheme.isEmpty()) out = parts.scheme + u':';
  if (!parts.netloc.isEmpty()) out += QLatin1String("//") + parts.netloc;
  out += parts.path.isEmpty() ? QStringLiteral("/") : parts.path;
  if (!query.isEmpty()) out += u'?' + query;
  if (!parts.fragment.isEmpty()) out += u'#' + parts.fragment;
  return out;
}

QString web_url(const QString& url) {
  const QString text = strip_ws(url);
  if (text.isEmpty()) return {};
  if (!text.contains(QLatin1String("://"))) return QStringLiteral("https://") + text;
  return text;
}

bool is_browser_address(const QString& url) {
  const QString lower = url.left(8).toLower();
  return lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"));
}

}  // namespace kelmarin
