#pragma once
// The logins of a connection's stored profile, read in place: the list, one by id and the
// default. A rebuild asks for every connection, so the profiles are indexed once per call
// instead of searched member by member.
#include "data/records.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kelmarin {

class ProfileIndex {
 public:
  ProfileIndex() = default;
  explicit ProfileIndex(const Json& profiles);
  // The stored profile of `cid`, or nullptr. Valid until the profiles section changes.
  const Json* find(const QString& cid) const { return by_id_.value(cid, nullptr); }
  const QHash<QString, const Json*>& all() const { return by_id_; }

 private:
  QHash<QString, const Json*> by_id_;
};

// The stored list of logins (an empty list without profile or logins).
const Json& profile_logins(const Json* profile);
// The first login whose id is `lid`, or nullptr.
const Json* find_login(const Json* profile, const QString& lid);
// The profile's default_login when a login has that id, else the first login's id; none
// without logins.
std::optional<QString> default_lid(const Json* profile);

}  // namespace kelmarin
