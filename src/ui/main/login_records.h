#pragma once
// The logon profiles of a connection as every part of the window reads and makes them: the
// list, one by id, the default, the effective logon method, the profile made on the first
// write, and the one-time conversion of profiles that held a single logon in themselves.
// They work on the store's own records: a caller that changes them saves with persist.
#include "data/records.h"

#include <QString>

#include <optional>

namespace kelmarin {

class ConfigStore;
struct ConnectionEntry;

// The stored logins of `cid` (an empty list without profile or `logins`).
const Json& logins(const ConfigStore& store, const QString& cid);
// The stored login of `cid` with the id `lid`, or nullptr (none for an absent id).
Json* get_login(ConfigStore& store, const QString& cid, const std::optional<QString>& lid);
// The stored default login when it still exists, else the first login; none without
// logins. Nothing is written back.
std::optional<QString> default_lid(const ConfigStore& store, const QString& cid);
// "auto", "cmdline" or "manual"; the retired "scripting", anything unknown and no login
// give "auto". The stored value is left as it is.
QString mode_of(const Json* login);
// The profile of `cid` before a write: made when missing, `name` and `sid` set to the
// connection's, and a first login (language "TR") made its default when it has none.
// Not saved.
Json& ensure_profile(ConfigStore& store, const QString& cid, const QString& name, const QString& sid);
// The same with the name and system id of the list's entry, or, for a connection the list
// no longer shows, those the profile holds.
Json& ensure_profile(ConfigStore& store, const QString& cid, const ConnectionEntry* entry);
// Converts every profile kept in the older one-login layout into one login, moving a
// remembered password to the login's vault account. True when anything changed (the
// caller saves then; otherwise the file stays as it is).
bool migrate_profiles(ConfigStore& store);

}  // namespace kelmarin
