#pragma once
// Small scans over the row map and the stored profiles: each takes the first hit in map
// (list) order and has a fixed answer when nothing qualifies.
#include "data/records.h"
#include "ui/main/list_rows.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace kelmarin {

// The row that shows `cid` with `lid` (exactly that pair), or -1.
int find_profile_row(const ListRows& rows, const QString& cid, const QString& lid);
// The first connection or favourite row of `cid`, or -1.
int find_connection_row(const ListRows& rows, const QString& cid);
// The row select_conn selects: the profile row when `lid` is given and shown, else the
// first connection row; -1 when the list shows neither.
int select_conn_row(const ListRows& rows, const QString& cid, const std::optional<QString>& lid = std::nullopt);
// The top-most connection or favourite row, or -1 (Return in the search box, the tour).
int first_connection_row(const ListRows& rows);
// Every connection and favourite row of `cid`, in map order.
QStringList connection_row_ids(const ListRows& rows, const QString& cid);

// Whether any login of any stored profile has a user name.
bool any_login_has_user(const Json& profiles);
// The profile drop-down's label for `lid`: the first whose login id it is, else the first
// label; empty without labels.
QString login_choice_label(const std::vector<std::pair<QString, QString>>& label_to_lid, const QString& lid);
// The logon method key whose label is `label`, else "auto".
QString mode_key_for_label(const std::vector<std::pair<QString, QString>>& key_to_label, const QString& label);

}  // namespace kelmarin
