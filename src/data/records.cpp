/*
 * Reads data file records tolerantly and makes, labels and looks up the values around them. The
 * typed views go through the `rec` accessors, which rest on `find` and turn an absent or mistyped
 * member into a default. Lists come back as copies, so changing a view does not change the
 * document it was read from. Folder paths are lists of names with two text forms: one typed by
 * people with slashes, and one used as a settings key. The settings table supplies the value to
 * assume when a setting is absent.
 */
#include "data/records.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"

#include <QUuid>

#include <limits>

namespace kelmarin {

namespace rec {

// One shared object for the whole process, so that `object` can return a reference even when
// nothing is stored.
const Json& empty_object() {
  static const Json j = Json::object();
  return j;
}

const Json& empty_list() {
  static const Json j = Json::array();
  return j;
}

const Json* find(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  const auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

bool has(const Json& obj, std::string_view key) { return find(obj, key) != nullptr; }

QString as_text(const Json& v, const QString& def) {
  if (!v.is_string()) return def;
  const auto& s = v.get_ref<const std::string&>();
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Numbers are accepted too: 0 is false and any other integer is true. Text such as "true" is not
// interpreted and gives `def`.
bool as_flag(const Json& v, bool def) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer()) return v.get<qint64>() != 0;
  return def;
}

qint64 as_integer(const Json& v, qint64 def) {
  if (v.is_number_integer()) return v.get<qint64>();
  if (v.is_number_unsigned()) {
    const auto u = v.get<quint64>();
    return u > quint64(std::numeric_limits<qint64>::max()) ? def : qint64(u);
  }
  // Numbers stored as text count when the whole trimmed text is one: " 12 " gives 12, while "12a"
  // or an empty text gives `def`.
  if (v.is_string()) {
    bool ok = false;
    const qint64 n = as_text(v).trimmed().toLongLong(&ok);
    return ok ? n : def;
  }
  return def;
}

QString text(const Json& obj, std::string_view key, const QString& def) {
  const Json* v = find(obj, key);
  return v ? as_text(*v, def) : def;
}

bool flag(const Json& obj, std::string_view key, bool def) {
  const Json* v = find(obj, key);
  return v ? as_flag(*v, def) : def;
}

qint64 integer(const Json& obj, std::string_view key, qint64 def) {
  const Json* v = find(obj, key);
  return v ? as_integer(*v, def) : def;
}

// The reference points into `obj` or to the shared empty object, so it must not be used after
// `obj` is changed or destroyed. `list` follows the same rule.
const Json& object(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  return v && v->is_object() ? *v : empty_object();
}

const Json& list(const Json& obj, std::string_view key) {
  const Json* v = find(obj, key);
  return v && v->is_array() ? *v : empty_list();
}

}  // namespace rec

namespace {
// Id128 is the form of 32 hex digits without braces or dashes, so `left` takes digits only. The
// UUID's fixed version digit is the 13th, which a prefix of at most 12 digits does not reach.
QString new_id(const char* prefix, int digits) {
  const QString hex = QUuid::createUuid().toString(QUuid::Id128);
  return QLatin1String(prefix) + hex.left(digits).toLower();
}
}  // namespace

QString new_connection_id() { return new_id("c-", 12); }
QString new_login_id() { return new_id("l-", 10); }
QString new_link_id() { return new_id("k-", 10); }

QString Login::pw_mode() const {
  const QString m = t("pw_mode");
  if (m == QLatin1String("cmdline") || m == QLatin1String("manual")) return m;
  return QStringLiteral("auto");
}

std::vector<Login> Profile::logins() const {
  std::vector<Login> out;
  for (const Json& l : rec::list(j_, "logins")) out.emplace_back(l);
  return out;
}

// The first match wins if ids repeat. A login without an id reads as having the empty id, so an
// empty `id` can match one.
std::optional<Login> Profile::find_login(const QString& id) const {
  for (const Json& l : rec::list(j_, "logins"))
    if (rec::text(l, "id") == id) return Login(l);
  return std::nullopt;
}

std::optional<Login> Profile::effective_default_login() const {
  // The check for an empty name is needed because `find_login` could match a login that lacks an
  // id. A name that matches no login, such as that of a deleted one, falls through to the first in
  // the list.
  if (auto named = find_login(default_login()); named && !default_login().isEmpty()) return named;
  const Json& all = rec::list(j_, "logins");
  if (all.empty()) return std::nullopt;
  return Login(all.front());
}

std::vector<Link> Profile::links() const {
  std::vector<Link> out;
  for (const Json& l : rec::list(j_, "links")) out.emplace_back(l);
  return out;
}

QStringList CustomConnection::folder_path() const { return split_folder(folder()); }

Json new_login(const QString& language) {
  Json l = Json::object();
  l["id"] = to_std(new_login_id());
  l["client"] = "";
  l["user"] = "";
  l["language"] = to_std(language);
  l["remember_pw"] = false;
  l["pw_mode"] = "auto";
  l["last_connected"] = "";
  return l;
}

QString login_label(const Json& login) {
  return login_label(rec::text(login, "client"), rec::text(login, "user"), rec::text(login, "language"));
}

QString login_label(const QString& client, const QString& user, const QString& language) {
  // Made in one piece: the list labels every profile row on every rebuild.
  const QStringView sep = u" \u00B7 ";
  // Kept in a variable of its own because `u` below only points at its characters; it must live
  // until the label is appended.
  const QString no_user = user.isEmpty() ? T(QStringLiteral("no_user")) : QString();
  const QStringView c = client.isEmpty() ? QStringView(u"---") : QStringView(client);
  const QStringView u = user.isEmpty() ? QStringView(no_user) : QStringView(user);
  const QStringView l = language.isEmpty() ? QStringView(u"--") : QStringView(language);
  QString out;
  out.reserve(c.size() + u.size() + l.size() + 2 * sep.size());
  out.append(c).append(sep).append(u).append(sep).append(l);
  return out;
}

// Blank pieces are dropped and the rest trimmed: "A / /B" gives A, B. Absent text, or text with no
// name left, gives the default folder, so the result is never empty.
QStringList split_folder(const std::optional<QString>& text) {
  QStringList names;
  if (text) {
    for (const QString& piece : text->split(QLatin1Char('/'))) {
      const QString name = strip_ws(piece);
      if (!name.isEmpty()) names << name;
    }
  }
  if (names.isEmpty()) names << T(QStringLiteral("default_custom_folder"));
  return names;
}

QString folder_label(const QStringList& path) {
  // Only the path made of the single name NO_FOLDER gets the special label; a longer path that
  // contains it is joined like any other.
  if (path == no_folder_path()) return T(QStringLiteral("folder_other"));
  return path.join(QStringLiteral(" / "));
}

QString folder_key(const QStringList& path) { return path.join(FSEP); }

QStringList folder_path_of_key(const QString& key) {
  // Splitting an empty text would give one empty name, so the empty key is turned back into the
  // empty path here.
  if (key.isEmpty()) return {};
  return key.split(FSEP);
}

const QStringList& no_folder_path() {
  static const QStringList p{NO_FOLDER};
  return p;
}

// Built on the first call and then shared. An entry with a null default is known but has no value
// to assume, which `setting_default` reports as the empty text.
const std::vector<SettingInfo>& settings_table() {
  static const std::vector<SettingInfo> table = {
      {"ui_lang", "system", "settings dialog"},
      {"theme", "dark", "settings dialog"},
      {"density", "comfortable", "settings dialog"},
      {"geometry", "1260x790", "main window on closing"},
      {"open_folders", nullptr, "older versions; removed by the main window on closing"},
      {"sapshcut_path", "", "settings dialog"},
      {"landscape_path", "", "settings dialog"},
      {"reach_check", true, "settings dialog"},
      {"sap_maximize", true, "settings dialog"},
      {"minimize_saplogon", true, "settings dialog"},
      {"pw_length", PW_LENGTH_DEFAULT, "settings dialog"},
      {"update_check", true, "settings dialog"},
      {"telemetry", false, "welcome dialog and settings dialog"},
      {"update_url", "", "edited by hand"},
      {"update_last_check", "", "update check"},
      {"install_id", "", "update check"},
      {"eula_accepted", "", "welcome dialog"},
      {"welcome_done", false, "welcome dialog"},
      {"hint_dismissed", false, "connection list"},
      {"folder_colors", Json::object(), "colour marks"},
      {"folder_sort", Json::object(), "drag and drop in the list"},
      {"conn_sort", Json::object(), "drag and drop in the list"},
      {"rdp_hosts", Json::array(), "opening a Remote Desktop shortcut with a password"},
  };
  return table;
}

Json setting_default(std::string_view key) {
  // Returns a copy, so callers may change the result without touching the table.
  for (const SettingInfo& s : settings_table())
    if (s.key == key) return s.default_value.is_null() ? Json("") : s.default_value;
  return "";
}

}  // namespace kelmarin
