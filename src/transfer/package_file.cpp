#include "transfer/package_file.h"

#include "app/constants.h"
#include "app/json_util.h"
#include "app/text_util.h"
#include "platform/system.h"
#include "transfer/package_lock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace kelmarin {

namespace {

using json = nlohmann::ordered_json;
// Received files are read with the linear-time reader: building an insertion-ordered
// object member by member would cost time quadratic in its size, so a hostile file with
// one wide object could freeze the program.
using read_json = json;

std::string s(const QString& text) { return text.toStdString(); }

// A member read as text: strings as they are, numbers as their JSON text, anything else
// (missing, null, true/false, objects, arrays) as empty text.
template <typename Json>
QString text_of(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  if (it == object.end()) return {};
  if (it->is_string()) return QString::fromStdString(it->template get_ref<const std::string&>());
  if (it->is_number()) return QString::fromStdString(it->dump());
  return {};
}

template <typename Json>
bool is_true(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->template get<bool>();
}

template <typename Json>
const Json* member(const Json& object, const char* key, nlohmann::detail::value_t type) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it != object.end() && it->type() == type ? &*it : nullptr;
}

// A link without an address (empty or blanks, tabs and line ends only) is not exported.
bool blank_address(const QString& url) {
  for (const QChar c : url)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
  return true;
}

json spec_json(const ExportSpec& spec) {
  json out = json::object();
  out["type"] = s(spec.type);
  out["host"] = s(spec.host);
  out["instance"] = s(spec.instance);
  out["port"] = s(spec.port);
  out["group"] = s(spec.group);
  out["router"] = s(spec.router);
  out["conn_string"] = s(spec.conn_string);
  return out;
}

json entry_json(const ExportEntry& entry) {
  json out = json::object();
  out["name"] = s(entry.name);
  out["folder"] = s(entry.folder);
  out["sid"] = s(entry.sid);
  out["spec"] = spec_json(entry.spec);
  json logins = json::array();
  for (const ExportLogin& login : entry.logins) {
    json l = json::object();
    l["client"] = s(login.client);
    l["user"] = s(login.user);
    l["language"] = s(login.language);
    l["pw_mode"] = s(login.pw_mode);
    l["default"] = login.is_default;
    if (login.initial) l["initial"] = true;
    logins.push_back(std::move(l));
  }
  out["logins"] = std::move(logins);
  json vpn = json::object();
  if (entry.vpn.present || entry.vpn.any_value()) {
    vpn["client"] = s(entry.vpn.client);
    vpn["url"] = s(entry.vpn.url);
    vpn["user"] = s(entry.vpn.user);
    vpn["group"] = s(entry.vpn.group);
    vpn["notes"] = s(entry.vpn.notes);
  }
  out["vpn"] = std::move(vpn);
  json links = json::array();
  for (const ExportLink& link : entry.links) {
    json k = json::object();
    k["type"] = s(link.type);
    k["name"] = s(link.name);
    k["url"] = s(link.url);
    k["user"] = s(link.user);
    links.push_back(std::move(k));
  }
  out["links"] = std::move(links);
  return out;
}

ExportEntry entry_from(const read_json& e) {
  ExportEntry entry;
  if (!e.is_object()) return entry;
  entry.name = text_of(e, "name");
  entry.folder = text_of(e, "folder");
  entry.sid = text_of(e, "sid");
  if (const read_json* spec = member(e, "spec", read_json::value_t::object)) {
    entry.spec.type = text_of(*spec, "type");
    entry.spec.host = text_of(*spec, "host");
    entry.spec.instance = text_of(*spec, "instance");
    entry.spec.port = text_of(*spec, "port");
    entry.spec.group = text_of(*spec, "group");
    entry.spec.router = text_of(*spec, "router");
    entry.spec.conn_string = text_of(*spec, "conn_string");
  }
  // Elements of another type stay as empty records, so that the positions the locked
  // passwords refer to are kept.
  if (const read_json* logins = member(e, "logins", read_json::value_t::array)) {
    for (const read_json& l : *logins) {
      ExportLogin login;
      if (l.is_object()) {
        login.client = text_of(l, "client");
        login.user = text_of(l, "user");
        login.language = text_of(l, "language");
        login.pw_mode = text_of(l, "pw_mode");
        login.is_default = is_true(l, "default");
        login.initial = is_true(l, "initial");
      }
      entry.logins.push_back(std::move(login));
    }
  }
  if (const read_json* vpn = member(e, "vpn", read_json::value_t::object)) {
    entry.vpn.present = !vpn->empty();
    entry.vpn.client = text_of(*vpn, "client");
    entry.vpn.url = text_of(*vpn, "url");
    entry.vpn.user = text_of(*vpn, "user");
    entry.vpn.group = text_of(*vpn, "group");
    entry.vpn.notes = text_of(*vpn, "notes");
  }
  if (const read_json* links = member(e, "links", read_json::value_t::array)) {
    for (const read_json& k : *links) {
      ExportLink link;
      if (k.is_object()) {
        link.type = text_of(k, "type");
        link.name = text_of(k, "name");
        link.url = text_of(k, "url");
        link.user = text_of(k, "user");
      }
      entry.links.push_back(std::move(link));
    }
  }
  return entry;
}

// The position a member name stands for: decimal digits as std::to_string writes them (no
// sign, blank or leading zero), below `count`; nullopt for any other name.
std::optional<std::size_t> index_of(const std::string& key, std::size_t count) {
  if (key.empty() || key.size() > 18 || (key[0] == '0' && key.size() > 1)) return std::nullopt;
  std::size_t value = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  if (value >= count) return std::nullopt;
  return value;
}

// Calls `take(position, password)` for every non-empty password in an object of passwords
// keyed by position. One pass over the members: looking each position up instead would
// search the whole object every time, quadratic for a wide map.
template <typename Take>
void for_each_password(const json* passwords, std::size_t count, Take take) {
  if (!passwords) return;
  for (const auto& item : passwords->items()) {
    const json& value = item.value();
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) continue;
    if (const auto at = index_of(item.key(), count))
      take(*at, QString::fromStdString(value.get_ref<const std::string&>()));
  }
}

// True when no array or object in the JSON text lies more than `limit` levels deep.
// Brackets inside strings do not count; text that is no JSON is left to the parser.
bool nesting_within(const QByteArray& text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

// The parser's message quotes the bytes it stopped at; bytes that are no UTF-8 would show
// as replacement marks, so the message then names every byte outside ASCII by its code.
QString error_text(const std::string& why) {
  const QString text = QString::fromStdString(why);
  if (!text.contains(QChar::ReplacementCharacter)) return text;
  QString out;
  for (const char c : why) {
    const auto b = static_cast<unsigned char>(c);
    out += b < 0x80 ? QString(QLatin1Char(c)) : QStringLiteral("\\x") + QString::number(b, 16).toUpper();
  }
  return out;
}

std::filesystem::path fs_path(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

}  // namespace

const char* platform_newline() { return platform::is_windows() ? "\r\n" : "\n"; }

ExportDocument build_export(const std::vector<ExportEntry>& entries, const QString& title, const QString& passphrase) {
  const bool locking = !passphrase.isEmpty();
  ExportDocument doc;
  doc.format = PACKAGE_FORMAT_TAG;
  doc.version = FILE_FORMAT_VERSION;
  doc.app = APP_NAME + u' ' + APP_VERSION;
  doc.created = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
  doc.title = title;
  json secrets = json::object();

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ExportEntry& in = entries[i];
    ExportEntry out;
    out.name = in.name;
    out.folder = in.folder;
    out.sid = in.sid;
    out.spec = in.spec;
    json locked = json::object();

    json login_pw = json::object();
    for (std::size_t j = 0; j < in.logins.size(); ++j) {
      ExportLogin login = in.logins[j];
      const bool stored = locking && !login.password.isEmpty();
      if (stored) login_pw[std::to_string(j)] = s(login.password);
      login.initial = login.initial && stored;
      login.password.clear();
      out.logins.push_back(std::move(login));
    }
    if (!login_pw.empty()) locked["logins"] = std::move(login_pw);

    out.vpn = in.vpn;
    out.vpn.present = in.vpn.any_value();
    if (!out.vpn.present) out.vpn = ExportVpn{};
    if (locking && !in.vpn.password.isEmpty()) locked["vpn"] = s(in.vpn.password);
    out.vpn.password.clear();

    json link_pw = json::object();
    for (const ExportLink& link : in.links) {
      if (blank_address(link.url)) continue;
      if (locking && !link.password.isEmpty()) link_pw[std::to_string(out.links.size())] = s(link.password);
      ExportLink written = link;
      written.password.clear();
      out.links.push_back(std::move(written));
    }
    if (!link_pw.empty()) locked["links"] = std::move(link_pw);

    if (!locked.empty()) secrets[std::to_string(i)] = std::move(locked);
    doc.connections.push_back(std::move(out));
  }

  if (locking && !secrets.empty()) doc.secrets = lock_secrets(secrets, passphrase);
  return doc;
}

json export_json(const ExportDocument& doc) {
  json out = json::object();
  out["format"] = s(doc.format);
  out["version"] = doc.version;
  out["app"] = s(doc.app);
  out["created"] = s(doc.created);
  out["title"] = s(doc.title);
  json connections = json::array();
  for (const ExportEntry& entry : doc.connections) connections.push_back(entry_json(entry));
  out["connections"] = std::move(connections);
  out["secrets"] = doc.secrets;
  return out;
}

QByteArray export_bytes(const ExportDocument& doc, const char* newline) {
  return QByteArray::fromStdString(json_text(export_json(doc), JsonLayout::lines(2, newline)));
}

void write_export(const QString& path, const ExportDocument& doc) {
  const QByteArray bytes = export_bytes(doc, platform_newline());
  const QString folder = QFileInfo(path).path();  // "." when the path names no folder
  QString tmp_name;
  QString failure;
  {
    QTemporaryFile tmp(QDir(folder).filePath(QStringLiteral(".kelmarin_XXXXXX.tmp")));
    tmp.setAutoRemove(false);
    if (!tmp.open())
      throw PackageError(failure_at(tmp.errorString(), QDir::toNativeSeparators(folder)));
    tmp_name = tmp.fileName();
    if (tmp.write(bytes) != bytes.size() || !tmp.flush()) failure = tmp.errorString();
    tmp.close();
    if (failure.isEmpty() && tmp.error() != QFileDevice::NoError) failure = tmp.errorString();
  }  // Windows renames and removes only files that nobody holds open
  if (failure.isEmpty()) {
    std::error_code ec;
    std::filesystem::rename(fs_path(tmp_name), fs_path(path), ec);
    if (!ec) return;
    failure = QString::fromStdString(ec.message());
  }
  QFile::remove(tmp_name);
  throw PackageError(failure_at(failure, QDir::toNativeSeparators(path)));
}

ExportDocument read_export(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw PackageError(failure_at(file.errorString(), QDir::toNativeSeparators(path)));
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw PackageError(failure_at(file.errorString(), QDir::toNativeSeparators(path)));
  return parse_export(bytes);
}

ExportDocument parse_export(const QByteArray& bytes) {
  // The parser would skip a byte-order mark; packages are UTF-8 without one.
  if (bytes.startsWith("\xEF\xBB\xBF")) throw PackageError(QStringLiteral("unexpected UTF-8 byte-order mark"));
  // Copying a parsed value recurses once per level; a file nested thousands of levels
  // deep would overflow the stack. Packages themselves go five levels deep.
  if (!nesting_within(bytes, PACKAGE_MAX_NESTING))
    throw PackageError(QStringLiteral("nested more than %1 levels deep").arg(PACKAGE_MAX_NESTING));
  read_json value;
  try {
    value = parse_ordered_json(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const read_json::exception& e) {
    std::string why = e.what();
    if (const auto end = why.find("] "); why.rfind("[json.exception.", 0) == 0 && end != std::string::npos)
      why.erase(0, end + 2);
    throw PackageError(error_text(why));
  }
  const read_json* connections = member(value, "connections", read_json::value_t::array);
  const read_json* format = member(value, "format", read_json::value_t::string);
  if (!connections || !format || format->get_ref<const std::string&>() != s(PACKAGE_FORMAT_TAG))
    throw PackageError(NOT_A_PACKAGE);
  bool usable = connections->empty();
  for (const read_json& e : *connections) usable = usable || e.is_object();
  if (!usable) throw PackageError(NOT_A_PACKAGE);

  ExportDocument doc;
  doc.format = PACKAGE_FORMAT_TAG;
  const auto version = value.find("version");
  if (version != value.end() && version->is_number_integer()) {
    const auto v = version->get<std::int64_t>();
    if (v >= INT_MIN && v <= INT_MAX && !(version->is_number_unsigned() && v < 0)) doc.version = static_cast<int>(v);
  }
  doc.app = text_of(value, "app");
  doc.created = text_of(value, "created");
  doc.title = text_of(value, "title");
  doc.connections.reserve(connections->size());
  for (const read_json& e : *connections) doc.connections.push_back(entry_from(e));
  if (const auto it = value.find("secrets"); it != value.end()) doc.secrets = *it;
  return doc;
}

ExportDocument& merge_secrets(ExportDocument& doc, const json& secrets) {
  if (!secrets.is_object()) return doc;
  // Member names are unique in a parsed map, so each connection is met at most once.
  for (const auto& [key, locked] : secrets.items()) {
    const auto i = index_of(key, doc.connections.size());
    if (!i || !locked.is_object()) continue;
    ExportEntry& entry = doc.connections[*i];
    for_each_password(member(locked, "logins", json::value_t::object), entry.logins.size(),
                      [&](std::size_t j, QString pw) { entry.logins[j].password = std::move(pw); });
    if (const json* vpn = member(locked, "vpn", json::value_t::string);
        vpn && !vpn->get_ref<const std::string&>().empty())
      entry.vpn.password = QString::fromStdString(vpn->get_ref<const std::string&>());
    for_each_password(member(locked, "links", json::value_t::object), entry.links.size(),
                      [&](std::size_t k, QString pw) { entry.links[k].password = std::move(pw); });
  }
  return doc;
}

}  // namespace kelmarin
