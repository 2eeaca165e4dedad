#include "data/purge.h"

#include "app/constants.h"
#include "app/json_util.h"
#include "app/text_util.h"
#include "data/vault.h"
#include "platform/credentials.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <optional>

namespace kelmarin {

namespace {

using Json = nlohmann::ordered_json;

// The value under key when it has the wanted type, else nullptr: a hand-edited or damaged
// file must not stop the purge.
const Json* member(const Json& obj, const char* key, Json::value_t type) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  if (it == obj.end() || it->type() != type) return nullptr;
  return &*it;
}

// The id of a login or shortcut record; missing gives the empty id, a record that is not
// an object or an id that is not text gives nothing.
std::optional<QString> record_id(const Json& rec) {
  if (!rec.is_object()) return std::nullopt;
  auto it = rec.find("id");
  if (it == rec.end()) return QString();
  if (!it->is_string()) return std::nullopt;
  return to_qs(it->get<std::string>());
}

QStringList accounts_of(const QString& cid, const Json& profile) {
  QStringList out{cid, vpn_key(cid)};
  if (const Json* logins = member(profile, "logins", Json::value_t::array))
    for (const Json& l : *logins)
      if (auto id = record_id(l)) out << pw_key(cid, *id);
  if (const Json* links = member(profile, "links", Json::value_t::array))
    for (const Json& k : *links)
      if (auto id = record_id(k)) out << link_key(cid, *id);
  return out;
}

std::optional<Json> read_document(const QString& path) {
  if (!QFileInfo::exists(path)) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  try {
    Json doc = parse_ordered_json(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!doc.is_object()) return std::nullopt;
    return doc;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

int purge_secrets(const QString& data_file) {
  if (!HAS_KEYRING()) return 0;
  const std::optional<Json> doc = read_document(data_file);
  if (!doc) return 0;

  int count = 0;
  if (const Json* profiles = member(*doc, "profiles", Json::value_t::object)) {
    for (const auto& [cid, profile] : profiles->items()) {
      if (!profile.is_object()) continue;
      for (const QString& account : accounts_of(to_qs(cid), profile)) {
        for (const QString& service : {KEYRING_SERVICE, LEGACY_KEYRING_SERVICE}) {
          try {
            if (platform::keyring_delete(service, account)) ++count;
          } catch (const platform::CredentialError&) {
          }
        }
      }
    }
  }

  QStringList hosts;
  if (const Json* settings = member(*doc, "settings", Json::value_t::object))
    if (const Json* list = member(*settings, "rdp_hosts", Json::value_t::array))
      for (const Json& h : *list)
        if (h.is_string()) hosts << to_qs(h.get<std::string>());
  forget_rdp_credentials(hosts);
  return count;
}

}  // namespace kelmarin
