/*
 * Keeps a connection's shortcut records in a JSON list and opens one by its type. The list
 * functions work in place on the caller's value and identify a record by its id alone.
 * `open_shortcut` dispatches on the type, reports failure by throwing, and on success returns the
 * host whose password was passed on, if there was one.
 */
#include "ui/links/shortcut_rows.h"

#include "app/text_util.h"
#include "data/vault.h"
#include "net/links.h"
#include "net/web_address.h"
#include "platform/shell.h"

#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace kelmarin {

namespace {
std::runtime_error failure(const QString& text) { return std::runtime_error(text.toStdString()); }
}  // namespace

QString link_icon_key(const QString& type) {
  if (type == QLatin1String("fiori")) return QStringLiteral("apps");
  if (type == QLatin1String("rdp")) return QStringLiteral("remote");
  if (type == QLatin1String("file")) return QStringLiteral("folder");
  return QStringLiteral("globe");
}

QString short_address(const QString& url) {
  const QList<uint> points = url.toUcs4();
  // Counts code points, not UTF-16 units, so the cut cannot split a surrogate pair. 42 points stay
  // whole; 43 become 40 plus the ellipsis, 41 in all.
  if (points.size() <= 42) return url;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 40) + QChar(0x2026);
}

QString link_row_name(const Json& link) {
  const QString name = rec::text(link, "name");
  return name.isEmpty() ? rec::text(link, "url") : name;
}

void put_link(Json& links, const Json& link) {
  if (!links.is_array()) links = Json::array();
  const QString id = rec::text(link, "id");
  // Replacing in place keeps the shortcut's position in the list. With duplicate ids the later
  // ones stay unchanged.
  for (Json& entry : links)
    if (rec::text(entry, "id") == id) {
      entry = link;
      return;
    }
  links.push_back(link);
}

void remove_link(Json& links, const QString& id) {
  if (!links.is_array()) return;
  Json kept = Json::array();
  for (const Json& entry : links)
    if (rec::text(entry, "id") != id) kept.push_back(entry);
  links = std::move(kept);
}

bool add_rdp_host(Json& hosts, const QString& host) {
  if (!hosts.is_array()) hosts = Json::array();
  // Wrapped as JSON to compare like with like. The match is case-sensitive, so "Srv" and "srv" are
  // two entries.
  const Json h = host.toStdString();
  if (std::find(hosts.begin(), hosts.end(), h) != hosts.end()) return false;
  hosts.push_back(h);
  return true;
}

LinkOpened open_shortcut(const Json& link, const QString& cid, const QString& client, const QString& language) {
  const QString type = rec::text(link, "type");
  const QString url = rec::text(link, "url");
  LinkOpened done;
  if (type == QLatin1String("fiori")) {
    open_web_address(fiori_url(url, client, language));
  } else if (type == QLatin1String("web")) {
    open_web_address(web_url(url));
  } else if (type == QLatin1String("rdp")) {
    // The password is fetched at the moment of opening, under the same key the editor reads.
    const QString pw = cred_get(link_key(cid, rec::text(link, "id")));
    open_rdp(url, rec::text(link, "user"), pw);
    // Reached only if the start did not throw; without a password the host stays unset and there
    // is nothing to remember.
    if (!pw.isEmpty()) done.rdp_host = rdp_host_name(strip_ws(url));
  } else if (type == QLatin1String("file")) {
    // A network path goes to the shell as it is: it may be slow or refuse to answer a
    // check while the shell can still open it.
    if (!url.startsWith(QLatin1String("\\\\")) && !QFileInfo::exists(url)) throw failure(url);
    if (!platform::open_path(url)) throw failure(url);
  } else {
    // An imported record may name anything; a web icon must not start a program.
    throw failure(type);
  }
  return done;
}

}  // namespace kelmarin
