/*
 * Builds shortcut records and opens what they point to. Opening a remote host is the long path:
 * check the inputs, hand the credentials to Windows, write a connection file and start the client
 * with it. The password goes to the credential step only and never into the file. Failures on that
 * path surface as exceptions, except a credential error; opening a path discards its result, and a
 * web address must pass a check first.
 */
#include "net/links.h"

#include "app/paths.h"
#include "app/text_util.h"
#include "data/vault.h"
#include "net/web_address.h"
#include "platform/credentials.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/system.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kelmarin {

namespace {

bool has_control_char(const QString& s) {
  for (QChar c : s)
    if (c.category() == QChar::Other_Control) return true;
  return false;
}

void append_line(QString& text, const QString& line) { text += line + QStringLiteral("\r\n"); }

// The system's own Remote Desktop client: by name, Windows would look in the current
// folder before System32 and start whatever mstsc.exe lies there.
QString mstsc_program() {
  const QString dir = platform::system_directory();
  if (!dir.isEmpty()) {
    const QString path = QDir(dir).filePath(QStringLiteral("mstsc.exe"));
    if (QFileInfo(path).isFile()) return QDir::toNativeSeparators(path);
  }
  return QStringLiteral("mstsc");
}

}  // namespace

Json new_link(const QString& kind) {
  Json link = Json::object();
  link["id"] = to_std(new_link_id());
  link["type"] = to_std(kind);
  link["name"] = "";
  link["url"] = "";
  link["user"] = "";
  return link;
}

QString rdp_file_name(const QString& host) {
  QString name = strip_ws(host);
  // The port stays part of what goes into the name: "srv01:3390" reaches safe_filename as
  // "srv01_3390".
  name.replace(QLatin1Char(':'), QLatin1Char('_'));
  return safe_filename(name) + QStringLiteral(".rdp");
}

QByteArray rdp_file_bytes(const QString& host, const QString& user) {
  QString text;
  append_line(text, QStringLiteral("full address:s:") + strip_ws(host));
  append_line(text, QStringLiteral("prompt for credentials:i:0"));
  append_line(text, QStringLiteral("authentication level:i:2"));
  if (!user.isEmpty()) append_line(text, QStringLiteral("username:s:") + user);
  QByteArray bytes("\xFF\xFE", 2);
  // Low byte first: "A" (U+0041) becomes 41 00. A character beyond U+FFFF is already two units in
  // a QString and needs no extra step.
  for (QChar c : text) {
    const char16_t u = c.unicode();
    bytes.append(static_cast<char>(u & 0xFF));
    bytes.append(static_cast<char>(u >> 8));
  }
  return bytes;
}

QString open_rdp(const QString& host, const QString& user, const QString& password, const QString& data_dir) {
  if (!platform::is_windows()) throw std::runtime_error("Windows only");
  const QString h = strip_ws(host);
  // Both checks come before any side effect, so a rejected host or user stores no credentials and
  // writes no file.
  if (h.isEmpty() || has_control_char(h)) throw std::invalid_argument("host");
  if (has_control_char(user)) throw std::invalid_argument("user");

  if (!user.isEmpty() && !password.isEmpty()) {
    try {
      store_rdp_credentials(h, user, password);
    } catch (const platform::CredentialError&) {
      // Remote Desktop asks for the credentials itself then.
    }
  }

  const QDir folder(QDir(data_dir.isEmpty() ? DATA_DIR() : data_dir).filePath(QStringLiteral("rdp")));
  if (!QDir().mkpath(folder.path()))
    throw std::runtime_error("cannot create " + QDir::toNativeSeparators(folder.path()).toStdString());
  const QString path = folder.filePath(rdp_file_name(h));
  // QSaveFile replaces the target only at commit, so a failed write leaves an earlier file for
  // this host intact. The commit must also come before the start, since the client is given this
  // path to read.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(rdp_file_bytes(h, user)) < 0 || !file.commit())
    throw std::runtime_error(file.errorString().toStdString());

  const QString native = QDir::toNativeSeparators(path);
  QString why;
  if (!platform::start_detached(mstsc_program(), {native}, &why))
    throw std::runtime_error((why.isEmpty() ? QStringLiteral("mstsc could not be started") : why).toStdString());
  return native;
}

void open_path_external(const QString& path) { (void)platform::open_path(path); }

void open_web_address(const QString& url) {
  if (!is_browser_address(url)) throw std::invalid_argument("only http and https addresses are opened");
  if (!platform::open_address(url)) throw std::invalid_argument("the address could not be opened");
}

}  // namespace kelmarin
