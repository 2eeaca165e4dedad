/*
 * Merges chosen package entries into the store's connections and profiles, in memory. merge_import
 * runs one Merge over the positions; each entry is looked up in the index, then skipped, added to
 * the connection found or given a new one, and its logins, VPN details and links go to the profile
 * under that connection's id. Passwords go to the credential store instead, under accounts built
 * from the connection id and, for logins and links, the record's own id. A refusal there is noted
 * in the result and the merge goes on.
 */
#include "ui/transfer/import_merge.h"

#include "app/exception_text.h"
#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "data/records.h"
#include "data/vault.h"
#include "net/links.h"

#include <QSet>

#include <exception>

namespace kelmarin {

namespace {

// The zero character keeps the parts apart: without it SID AB with host C and SID A with host BC
// would share the key ABC.
QString identity_key(const SystemIdentity& id) { return id.sid + QChar(0) + id.host; }

// The record of `list` that `same` picks, or else a new one from `make` at its end.
template <class Same, class Make>
Json& find_or_add(Json& list, const Same& same, const Make& make) {
  for (Json& record : list)
    if (same(record)) return record;
  // Growing the list can move its records, so the callers finish with one record before they look
  // for the next.
  list.push_back(make());
  return list.back();
}

// Members of a section by name, found without searching: a section keeps its members in a
// vector, and a package of thousands of entries would otherwise search it for each one.
class Section {
 public:
  // A section that is no object is replaced by an empty one. The positions in at_ hold as long as
  // members are appended through ensure and none is removed, so nothing else may change the
  // section's membership meanwhile.
  explicit Section(Json& section) {
    if (!section.is_object()) section = Json::object();
    members_ = &static_cast<Json::object_t::Container&>(section.get_ref<Json::object_t&>());
    at_.reserve(static_cast<qsizetype>(members_->size()));
    for (std::size_t i = 0; i < members_->size(); ++i) at_.insert(to_qs((*members_)[i].first), i);
  }
  bool contains(const QString& key) const { return at_.contains(key); }
  Json* find(const QString& key) {
    const auto it = at_.constFind(key);
    return it == at_.constEnd() ? nullptr : &(*members_)[*it].second;
  }
  // The member, appended as `value` when missing. Good until the next append.
  Json& ensure(const QString& key, Json value = Json::object()) {
    if (Json* j = find(key)) return *j;
    members_->emplace_back(to_std(key), std::move(value));
    at_.insert(key, members_->size() - 1);
    return members_->back().second;
  }

 private:
  Json::object_t::Container* members_ = nullptr;
  QHash<QString, std::size_t> at_;
};

QString text_of(const Json& obj, const char* key) { return rec::text(obj, key); }

class Merge {
 public:
  Merge(ConfigStore& store, const IdentityIndex& index, const QString& parent, const QString& policy, bool vault)
      : connections_(store.connections()),
        profiles_(store.profiles()),
        index_(index),
        parent_(parent),
        policy_(policy),
        vault_(vault) {}

  void entry(const ExportEntry& e) {
    const QString sid = e.sid.toUpper();
    const std::optional<QString> known = index_.find(spec_identity(sid, e.spec.host, e.spec.conn_string));
    QString cid;
    // Leaves before anything is written, so a skipped system keeps its profile and passwords
    // untouched.
    if (known && policy_ == POLICY_SKIP) {
      ++result.skipped;
      return;
    }
    const QString name = e.name.isEmpty() ? sid : e.name;
    // Any policy other than skip and merge, copy included, ends in create even for a known system.
    if (known && policy_ == POLICY_MERGE) {
      cid = *known;
      ++result.updated;
    } else {
      cid = create(e, sid, name);
      ++result.created;
    }

    // A known connection may have no profile yet. The reference stays good to the end because the
    // merge steps add to this profile, not to profiles_.
    Json& profile = profiles_.ensure(cid);
    if (!profile.is_object()) profile = Json::object();
    merge_logins(profile, cid, e);
    merge_vpn(profile, cid, e.vpn);
    merge_links(profile, cid, e.links);
    // Filled in when missing, so a merge keeps the name the profile already has.
    if (!profile.contains("name")) profile["name"] = to_std(name);
    if (!profile.contains("sid")) profile["sid"] = to_std(sid);
  }

  ImportResult result;

 private:
  QString create(const ExportEntry& e, const QString& sid, const QString& name) {
    // An id must be free in both sections: a profile left without its connection would otherwise
    // pass its logins to the new one.
    QString cid = new_connection_id();
    while (connections_.contains(cid) || profiles_.contains(cid)) cid = new_connection_id();
    // Parent Imported and folder Test give Imported / Test; with one of them empty the other
    // stands alone, and with both empty the default folder is used.
    QStringList folder;
    if (!parent_.isEmpty()) folder << parent_;
    if (!e.folder.isEmpty()) folder << e.folder;
    Json record = Json::object();
    const ExportSpec& s = e.spec;
    for (const auto& [key, value] : {std::pair{"type", &s.type}, {"host", &s.host}, {"instance", &s.instance},
                                     {"port", &s.port}, {"group", &s.group}, {"router", &s.router},
                                     {"conn_string", &s.conn_string}})
      record[key] = to_std(*value);
    record["name"] = to_std(name);
    record["sid"] = to_std(sid);
    record["folder"] =
        to_std(folder.isEmpty() ? T(QStringLiteral("default_custom_folder")) : folder.join(QStringLiteral(" / ")));
    connections_.ensure(cid, std::move(record));
    Json fresh = Json::object();
    fresh["name"] = to_std(name);
    fresh["sid"] = to_std(sid);
    fresh["logins"] = Json::array();
    profiles_.ensure(cid, std::move(fresh));
    return cid;
  }

  // Stores a password; a refusal is noted (the first one is reported) and false returned.
  bool store_secret(const QString& account, const QString& secret) {
    try {
      cred_set(account, secret);
      return true;
    } catch (...) {
      if (result.vault_error.isEmpty()) result.vault_error = exception_text(std::current_exception());
    }
    return false;
  }

  void merge_logins(Json& profile, const QString& cid, const ExportEntry& e) {
    // Worked on apart from the profile: a key added to the profile moves its members.
    Json logins = Json::array();
    // Logins with neither user nor client are dropped. The others are moved out, and the stored
    // array is replaced below.
    if (Json& stored = profile["logins"]; stored.is_array())
      for (Json& l : stored)
        if (!(text_of(l, "user").isEmpty() && text_of(l, "client").isEmpty())) logins.push_back(std::move(l));
    std::optional<QString> default_login;
    if (const QString d = text_of(profile, "default_login"); !d.isEmpty()) default_login = d;
    bool default_moved = false;

    for (const ExportLogin& in : e.logins) {
      const QString user = in.user.toUpper();
      // Client and user together name a login, the user regardless of case: 100/abc and 100/ABC
      // are one record. A record found keeps its id, so a new password goes to the same vault
      // account.
      Json& login = find_or_add(
          logins,
          [&](const Json& l) { return text_of(l, "client") == in.client && text_of(l, "user").toUpper() == user; },
          [&] { return new_login(in.language.isEmpty() ? QStringLiteral("EN") : in.language); });
      if (!login.is_object()) login = Json::object();
      const QString own_language = rec::has(login, "language") ? text_of(login, "language") : QStringLiteral("EN");
      const QString own_mode = rec::has(login, "pw_mode") ? text_of(login, "pw_mode") : QStringLiteral("auto");
      login["client"] = to_std(in.client);
      login["user"] = to_std(user);
      login["language"] = to_std(in.language.isEmpty() ? own_language : in.language);
      login["pw_mode"] = to_std(in.pw_mode.isEmpty() ? own_mode : in.pw_mode);
      const QString lid = text_of(login, "id");
      if (!in.password.isEmpty() && vault_) {
        const QString account = pw_key(cid, lid);
        if (store_secret(account, in.password)) {
          // Set after the vault took the password, so a refusal leaves the login's flags as they
          // were.
          login["remember_pw"] = true;
          login["initial_pw"] = in.initial;
          login.erase("last_fail_ts");
        } else {
          result.kept_passwords.insert(account, in.password);
        }
      }
      // A login marked as default replaces even a stored default, and the last one marked wins.
      // With no default yet, the first login takes the place.
      if (in.is_default || !default_login) {
        default_login = lid;
        default_moved = true;
      }
    }
    // The default must name an existing login, so an empty list gets a new one to point at.
    if (logins.empty()) {
      Json first = new_login();
      default_login = text_of(first, "id");
      default_moved = true;
      logins.push_back(std::move(first));
    }
    profile["logins"] = std::move(logins);
    if (default_moved) profile["default_login"] = to_std(*default_login);
  }

  // One filled field replaces the whole record: a package with just a URL clears the stored
  // client, user, group and notes. The password is judged apart and stored even when all five are
  // empty.
  void merge_vpn(Json& profile, const QString& cid, const ExportVpn& vpn) {
    if (!vpn.client.isEmpty() || !vpn.url.isEmpty() || !vpn.user.isEmpty() || !vpn.group.isEmpty() ||
        !vpn.notes.isEmpty()) {
      Json record = Json::object();
      record["client"] = to_std(vpn.client);
      record["url"] = to_std(vpn.url);
      record["user"] = to_std(vpn.user);
      record["group"] = to_std(vpn.group);
      record["notes"] = to_std(vpn.notes);
      profile["vpn"] = std::move(record);
    }
    if (!vpn.password.isEmpty() && vault_) store_secret(vpn_key(cid), vpn.password);
  }

  // Links match on exact type and URL; an empty name or user in the package keeps the stored one.
  void merge_links(Json& profile, const QString& cid, const std::vector<ExportLink>& links) {
    Json& list = profile["links"];
    if (!list.is_array()) list = Json::array();
    for (const ExportLink& in : links) {
      if (strip_ws(in.url).isEmpty()) continue;
      Json& link = find_or_add(
          list, [&](const Json& k) { return text_of(k, "type") == in.type && text_of(k, "url") == in.url; },
          [&] { return new_link(in.type.isEmpty() ? QStringLiteral("web") : in.type); });
      if (!in.type.isEmpty()) link["type"] = to_std(in.type);
      link["name"] = to_std(in.name.isEmpty() ? text_of(link, "name") : in.name);
      link["url"] = to_std(in.url);
      link["user"] = to_std(in.user.isEmpty() ? text_of(link, "user") : in.user);
      if (!in.password.isEmpty() && vault_) store_secret(link_key(cid, text_of(link, "id")), in.password);
    }
  }

  Section connections_;
  Section profiles_;
  const IdentityIndex& index_;
  QString parent_;
  QString policy_;
  bool vault_;
};

}  // namespace

void IdentityIndex::add(const SystemIdentity& identity, const QString& cid) {
  const QString key = identity_key(identity);
  // QHash::insert would replace an existing value, so this test is what lets the first connection
  // keep its identity.
  if (!by_key_.contains(key)) by_key_.insert(key, cid);
}

std::optional<QString> IdentityIndex::find(const SystemIdentity& identity) const {
  const auto it = by_key_.constFind(identity_key(identity));
  if (it == by_key_.constEnd()) return std::nullopt;
  return *it;
}

SystemIdentity entry_identity(const ExportEntry& entry) {
  return spec_identity(entry.sid, entry.spec.host, entry.spec.conn_string);
}

ImportResult merge_import(ConfigStore& store, const IdentityIndex& index, const ExportDocument& doc,
                          const std::vector<int>& chosen, const QString& parent, const QString& policy, bool vault) {
  Merge merge(store, index, parent, policy, vault);
  for (const int at : chosen)
    if (at >= 0 && static_cast<std::size_t>(at) < doc.connections.size())
      merge.entry(doc.connections[static_cast<std::size_t>(at)]);
  return merge.result;
}

}  // namespace kelmarin
