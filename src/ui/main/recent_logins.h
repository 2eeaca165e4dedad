#pragma once
// The logon profiles with which SAP GUI was started last, newest first.
#include "data/records.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kelmarin {

// "d.m.Y H:M" (one- or two-digit day, month, hour and minute, four-digit year, a real
// date) as "YYYY-MM-DDTHH:MM:00"; none for any other text, also one with text left over.
std::optional<QString> last_connected_iso(const QString& text);

// The time a login was last used, comparable as text: `last_ts` as stored, else the
// converted `last_connected`; none when neither gives one (a value that is no text counts
// as absent).
std::optional<QString> login_timestamp(const Json& login);

struct RecentLogin {
  QString cid;
  const Json* login = nullptr;  // the stored record itself; valid until the profiles change
};

// Over the `profiles` section in stored order, for connections `in_model` accepts: the
// `limit` newest logins; equal times keep the order they were met in.
std::vector<RecentLogin> recent_logins(const Json& profiles, const std::function<bool(const QString&)>& in_model,
                                       int limit = 5);

}  // namespace kelmarin
