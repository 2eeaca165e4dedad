/*
 * Finds rows by walking the index map from front to back and testing the row each index names, so
 * a row absent from the map is never found. The single-row lookups hand their test to one shared
 * scan that stops at the first hit, while the id list gathers all hits. The profile and label
 * lookups are plain linear scans too.
 */
#include "ui/main/row_lookup.h"

namespace kelmarin {

namespace {
template <typename Pred>
int first_mapped(const ListRows& rows, Pred pred) {
  // The result is an index into rows.rows, not a place in the map: with a map of 4, 1, 7 where
  // rows 1 and 7 qualify, it is 1.
  for (int i : rows.iid_map)
    if (pred(rows.rows[static_cast<size_t>(i)])) return i;
  return -1;
}
}  // namespace

int find_profile_row(const ListRows& rows, const QString& cid, const QString& lid) {
  return first_mapped(rows, [&](const ListRow& r) { return r.cid() == cid && r.lid() == lid; });
}

int find_connection_row(const ListRows& rows, const QString& cid) {
  return first_mapped(rows, [&](const ListRow& r) { return r.cid() == cid && !r.lid(); });
}

int select_conn_row(const ListRows& rows, const QString& cid, const std::optional<QString>& lid) {
  // An empty login id counts as none given.
  if (lid && !lid->isEmpty())
    if (const int row = find_profile_row(rows, cid, *lid); row >= 0) return row;
  return find_connection_row(rows, cid);
}

int first_connection_row(const ListRows& rows) {
  return first_mapped(rows, [](const ListRow& r) { return !r.lid(); });
}

QStringList connection_row_ids(const ListRows& rows, const QString& cid) {
  QStringList out;
  for (int i : rows.iid_map) {
    const ListRow& r = rows.rows[static_cast<size_t>(i)];
    if (r.cid() == cid && !r.lid()) out << r.id();
  }
  return out;
}

bool any_login_has_user(const Json& profiles) {
  if (!profiles.is_object()) return false;
  for (const auto& [cid, profile] : profiles.items())
    for (const Json& l : rec::list(profile, "logins"))
      if (!rec::text(l, "user").isEmpty()) return true;
  return false;
}

QString login_choice_label(const std::vector<std::pair<QString, QString>>& label_to_lid, const QString& lid) {
  for (const auto& [label, id] : label_to_lid)
    if (id == lid) return label;
  return label_to_lid.empty() ? QString() : label_to_lid.front().first;
}

QString mode_key_for_label(const std::vector<std::pair<QString, QString>>& key_to_label, const QString& label) {
  for (const auto& [key, text] : key_to_label)
    if (text == label) return key;
  return QStringLiteral("auto");
}

}  // namespace kelmarin
