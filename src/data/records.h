#pragma once
// The records of the data file and the small helpers that make and label them. Records are
// JSON objects; every reader here is tolerant: a missing key, or one of the wrong type (a
// hand-edited file), reads as its default, never as an error.
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace kelmarin {

using Json = nlohmann::ordered_json;

// The one accessor layer every record reader goes through.
namespace rec {
const Json& empty_object();
const Json& empty_list();
bool has(const Json& obj, std::string_view key);
// The member as stored, or nullptr when `obj` is no object or lacks the key.
const Json* find(const Json& obj, std::string_view key);
QString text(const Json& obj, std::string_view key, const QString& def = {});
bool flag(const Json& obj, std::string_view key, bool def = false);
qint64 integer(const Json& obj, std::string_view key, qint64 def = 0);
const Json& object(const Json& obj, std::string_view key);  // empty object unless one is stored
const Json& list(const Json& obj, std::string_view key);    // empty list unless one is stored
// Conversions of single values with the same rules.
QString as_text(const Json& v, const QString& def = {});
bool as_flag(const Json& v, bool def = false);
qint64 as_integer(const Json& v, qint64 def = 0);
}  // namespace rec

// Ids: a prefix and the first hex digits of a new random UUID.
QString new_connection_id();  // "c-" + 12
QString new_login_id();       // "l-" + 10
QString new_link_id();        // "k-" + 10

// Base of the typed views: a copy of one record (anything that is not an object reads as an
// empty one), so a view never dangles and never throws.
class Record {
 public:
  explicit Record(const Json& j = Json::object()) : j_(j.is_object() ? j : Json::object()) {}
  const Json& json() const { return j_; }
  bool has(std::string_view key) const { return rec::has(j_, key); }

 protected:
  QString t(std::string_view key) const { return rec::text(j_, key); }
  Json j_;
};

class Login : public Record {
 public:
  using Record::Record;
  QString id() const { return t("id"); }
  QString client() const { return t("client"); }
  QString user() const { return t("user"); }
  QString language() const { return t("language"); }
  bool remember_pw() const { return rec::flag(j_, "remember_pw"); }
  // "auto", "cmdline" or "manual": the older "scripting" and anything unknown read as "auto".
  QString pw_mode() const;
  QString last_connected() const { return t("last_connected"); }
  QString last_ts() const { return t("last_ts"); }
  bool initial_pw() const { return rec::flag(j_, "initial_pw"); }
  QString last_fail_ts() const { return t("last_fail_ts"); }
  bool has_failure_mark() const { return has("last_fail_ts"); }
};

class VpnDetails : public Record {
 public:
  using Record::Record;
  QString client() const { return t("client"); }
  QString url() const { return t("url"); }
  QString group() const { return t("group"); }
  QString user() const { return t("user"); }
  QString notes() const { return t("notes"); }
};

class Link : public Record {
 public:
  using Record::Record;
  QString id() const { return t("id"); }
  QString type() const { return t("type"); }
  QString name() const { return t("name"); }
  QString url() const { return t("url"); }
  QString user() const { return t("user"); }
};

class Profile : public Record {
 public:
  using Record::Record;
  QString name() const { return t("name"); }
  QString sid() const { return t("sid"); }
  std::vector<Login> logins() const;
  QString default_login() const { return t("default_login"); }  // as stored
  // The Login that counts as default: the one `default_login` names, else the first.
  std::optional<Login> effective_default_login() const;
  std::optional<Login> find_login(const QString& id) const;
  VpnDetails vpn() const { return VpnDetails(rec::object(j_, "vpn")); }
  std::vector<Link> links() const;
  bool favorite() const { return rec::flag(j_, "favorite"); }
  QString color() const { return t("color"); }  // empty: no mark
};

class CustomConnection : public Record {
 public:
  using Record::Record;
  QString name() const { return t("name"); }
  QString folder() const { return t("folder"); }
  QStringList folder_path() const;  // split_folder of `folder`
  QString sid() const { return t("sid"); }
  QString type() const { return t("type"); }
  QString router() const { return t("router"); }
  QString conn_string() const { return t("conn_string"); }
  QString host() const { return t("host"); }
  QString instance() const { return t("instance"); }
  QString port() const { return t("port"); }
  QString group() const { return t("group"); }
};

// A new Login with exactly id, client, user, language, remember_pw, pw_mode, last_connected.
Json new_login(const QString& language = QStringLiteral("TR"));
// "client · user · language", with "---", the text of no_user and "--" for empty parts.
QString login_label(const Json& login);
// The same from the three texts, read once by a caller that needs them too.
QString login_label(const QString& client, const QString& user, const QString& language);

// Folder paths: folder names from the top level down.
QStringList split_folder(const std::optional<QString>& text);
QString folder_label(const QStringList& path);
// Names joined by the unit separator: the key of folder_colors, folder_sort and conn_sort.
QString folder_key(const QStringList& path);
QStringList folder_path_of_key(const QString& key);
const QStringList& no_folder_path();

// The settings of the data file with what a reader assumes when a key is absent.
struct SettingInfo {
  std::string_view key;
  Json default_value;  // null: absent by default (no value to assume)
  std::string_view written_by;
};
const std::vector<SettingInfo>& settings_table();
// The default of a known setting; the empty text for any other key.
Json setting_default(std::string_view key);

}  // namespace kelmarin
