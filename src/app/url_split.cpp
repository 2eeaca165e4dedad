/*
 * Cuts an address into its parts from the front, then from the back: scheme, network location,
 * fragment, query. Whatever is left over is the path.
 */
#include "app/url_split.h"

#include "app/text_util.h"

namespace kelmarin {

namespace {
bool is_scheme_char(QChar c) {
  const char16_t u = c.unicode();
  return is_ascii_letter(c) || (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
}
}  // namespace

UrlParts split_url(QString url) {
  qsizetype lead = 0;
  while (lead < url.size() && url[lead].unicode() <= 0x20) ++lead;
  url = url.mid(lead);
  url.remove(u'\t');
  url.remove(u'\r');
  url.remove(u'\n');

  UrlParts out;
  const qsizetype colon = url.indexOf(u':');
  // A scheme starts with a letter and has only scheme characters before the colon. A drive letter
  // passes as well: C:\a.xml gives scheme "c" and path "\a.xml".
  if (colon > 0 && is_ascii_letter(url[0])) {
    bool ok = true;
    for (qsizetype i = 0; i < colon && ok; ++i) ok = is_scheme_char(url[i]);
    if (ok) {
      out.scheme = url.left(colon).toLower();
      url = url.mid(colon + 1);
    }
  }
  if (url.startsWith(QLatin1String("//"))) {
    qsizetype end = 2;
    while (end < url.size() && url[end] != u'/' && url[end] != u'?' && url[end] != u'#') ++end;
    out.netloc = url.mid(2, end - 2);
    url = url.mid(end);
  }
  // The fragment must go before the query, since a "?" after "#" belongs to the fragment:
  // "p?a#b?c" gives query "a" and fragment "b?c".
  if (const qsizetype hash = url.indexOf(u'#'); hash >= 0) {
    out.fragment = url.mid(hash + 1);
    url = url.left(hash);
  }
  if (const qsizetype q = url.indexOf(u'?'); q >= 0) {
    out.query = url.mid(q + 1);
    url = url.left(q);
  }
  out.path = url;
  return out;
}

}  // namespace kelmarin
