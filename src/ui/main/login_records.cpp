/*
 * Reads, creates and converts the login records held inside each stored profile, working directly
 * on the store's JSON. Lookups go from connection id to profile to its "logins" array and tolerate
 * a missing or wrongly typed level. ensure_profile guarantees a login before a write, while
 * migrate_profiles folds the older flat fields into one. Migration has to come first for an older
 * profile, because it skips any that already has "logins".
 */
#include "ui/main/login_records.h"

#include "app/text_util.h"
#include "data/config_store.h"
#include "data/vault.h"
#include "platform/credentials.h"
#include "ui/main/connection_model.h"
#include "ui/main/profile_logins.h"

#include <array>
#include <string_view>

namespace kelmarin {

namespace {
// Any one of these at profile level is enough to mark the older layout; a profile with none of
// them is left alone.
constexpr std::array<std::string_view, 6> LEGACY_KEYS = {"client",      "user",    "language",
                                                         "remember_pw", "pw_mode", "last_connected"};

const Json* stored_profile(const ConfigStore& store, const QString& cid) {
  const Json& all = store.profiles();
  if (!all.is_object()) return nullptr;
  const auto it = all.find(cid.toStdString());
  return it == all.end() ? nullptr : &*it;
}

QString language_or_tr(const Json& profile) {
  const QString lang = rec::text(profile, "language");
  return lang.isEmpty() ? QStringLiteral("TR") : lang;
}
}  // namespace

const Json& logins(const ConfigStore& store, const QString& cid) { return profile_logins(stored_profile(store, cid)); }

Json* get_login(ConfigStore& store, const QString& cid, const std::optional<QString>& lid) {
  if (!lid) return nullptr;
  Json* profile = store.find_profile(cid);
  if (!profile || !profile->is_object()) return nullptr;
  const auto it = profile->find("logins");
  if (it == profile->end() || !it->is_array()) return nullptr;
  // The result points into the stored array, so adding or removing logins can leave it dangling.
  for (Json& l : *it)
    if (l.is_object() && rec::text(l, "id") == *lid) return &l;
  return nullptr;
}

std::optional<QString> default_lid(const ConfigStore& store, const QString& cid) {
  return kelmarin::default_lid(stored_profile(store, cid));
}

QString mode_of(const Json* login) { return login ? Login(*login).pw_mode() : QStringLiteral("auto"); }

Json& ensure_profile(ConfigStore& store, const QString& cid, const QString& name, const QString& sid) {
  Json& profile = store.update_profile(cid, Json{{"name", name.toStdString()}, {"sid", sid.toStdString()}});
  const Json* list = rec::find(profile, "logins");
  // A "logins" value that is no array is replaced just like a missing or empty one.
  if (!list || !list->is_array() || list->empty()) {
    Json first = new_login(QStringLiteral("TR"));
    // The id is copied out before the login is moved into the array, since the default must name
    // that same login.
    const std::string id = first["id"].get<std::string>();
    profile["logins"] = Json::array({std::move(first)});
    profile["default_login"] = id;
  }
  return profile;
}

Json& ensure_profile(ConfigStore& store, const QString& cid, const ConnectionEntry* entry) {
  const Json* old = store.find_profile(cid);
  const QString name = entry ? entry->name : old ? rec::text(*old, "name") : QString();
  const QString sid = entry ? entry->sid : old ? rec::text(*old, "sid") : QString();
  return ensure_profile(store, cid, name, sid);
}

bool migrate_profiles(ConfigStore& store) {
  Json& all = store.profiles();
  if (!all.is_object()) return false;
  bool changed = false;
  for (auto item : all.items()) {
    // Named references rather than a structured binding, which clang 14 cannot capture below.
    const std::string& key = item.key();
    Json& profile = item.value();
    // Once converted, a profile has "logins" and is passed over here, so running this again
    // changes nothing.
    if (!profile.is_object() || profile.contains("logins")) continue;
    bool legacy = false;
    for (std::string_view k : LEGACY_KEYS) legacy = legacy || profile.contains(std::string(k));
    if (!legacy) continue;

    // The language has to be read before take() below removes it from the profile.
    Json login = new_login(language_or_tr(profile));
    // Moves a field out of the profile and erases it there, so no old copy stays beside the new
    // login; a missing field gives the default.
    auto take = [&profile](std::string_view k, Json def) {
      const auto it = profile.find(std::string(k));
      if (it == profile.end()) return def;
      Json v = std::move(*it);
      profile.erase(it);
      return v;
    };
    login["client"] = take("client", "");
    login["user"] = take("user", "");
    Json lang = take("language", "TR");
    // A null or empty language becomes "TR"; any other value is carried over as stored.
    login["language"] = (lang.is_string() && lang.get<std::string>().empty()) || lang.is_null() ? Json("TR") : lang;
    login["remember_pw"] = rec::as_flag(take("remember_pw", false));
    login["pw_mode"] = take("pw_mode", "auto");
    login["last_connected"] = take("last_connected", "");
    if (login["pw_mode"] == "scripting") login["pw_mode"] = "auto";

    const QString cid = to_qs(key);
    if (login["remember_pw"].get<bool>() && HAS_KEYRING()) {
      // The older layout kept the password under the connection id alone.
      const QString old = cred_get(cid);
      if (!old.isEmpty()) {
        try {
          // The new entry is written before the old one is deleted, so a failed write leaves the
          // old password in place.
          cred_set(pw_key(cid, rec::text(login, "id")), old);
          cred_del(cid);
        } catch (const platform::CredentialError&) {
          // The conversion still goes through after a vault error, but the login no longer claims
          // a remembered password.
          login["remember_pw"] = false;
        }
      }
    }
    const Json id = login["id"];
    profile["logins"] = Json::array({std::move(login)});
    profile["default_login"] = id;
    changed = true;
  }
  return changed;
}

}  // namespace kelmarin
