/*
 * Finds logins straight in the stored JSON, without copying: default_lid() checks its choice
 * through find_login(), which walks profile_logins(). A null profile counts as an empty list
 * throughout.
 */
#include "ui/main/profile_logins.h"

#include "app/text_util.h"

namespace kelmarin {

ProfileIndex::ProfileIndex(const Json& profiles) {
  if (!profiles.is_object()) return;
  by_id_.reserve(static_cast<qsizetype>(profiles.size()));
  for (const auto& [key, profile] : profiles.items()) {
    // The first profile of an id keeps it; one look-up, the slot is new when the size grew.
    const qsizetype before = by_id_.size();
    const Json*& slot = by_id_[to_qs(key)];
    if (by_id_.size() != before) slot = &profile;
  }
}

const Json& profile_logins(const Json* profile) { return profile ? rec::list(*profile, "logins") : rec::empty_list(); }

const Json* find_login(const Json* profile, const QString& lid) {
  for (const Json& l : profile_logins(profile))
    if (rec::text(l, "id") == lid) return &l;
  return nullptr;
}

std::optional<QString> default_lid(const Json* profile) {
  const Json& logins = profile_logins(profile);
  if (logins.empty()) return std::nullopt;
  // A non-empty list means `profile` is not null. A default_login naming a deleted login falls
  // through to the first one.
  const QString named = rec::text(*profile, "default_login");
  if (!named.isEmpty() && find_login(profile, named)) return named;
  return rec::text(logins.front(), "id");
}

}  // namespace kelmarin
