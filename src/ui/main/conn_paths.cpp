/*
 * Answers where a connection sits in the folder tree and which connections a folder covers,
 * reading the model's folder lists and changing nothing in it. Prefix comparison of paths
 * underlies the folder queries, and results follow the model's stored orders, so the first path
 * found serves as a connection's default place. ConnPaths builds the reverse lookup once for
 * callers that ask about many connections.
 */
#include "ui/main/conn_paths.h"

#include "app/constants.h"
#include "data/records.h"
#include "ui/main/connection_model.h"
#include "ui/main/list_rows.h"

namespace kelmarin {

// A path counts as under itself, and an empty base is a prefix of every path, which export_choice
// uses to cover the whole tree.
bool path_under(const FolderPath& path, const FolderPath& base) {
  if (base.size() > path.size()) return false;
  for (qsizetype i = 0; i < base.size(); ++i)
    if (path[i] != base[i]) return false;
  return true;
}

std::vector<FolderPath> conn_paths(const ConnectionModel& model, const QString& cid) {
  std::vector<FolderPath> out;
  for (const FolderPath& path : model.folder_items_order) {
    const auto it = model.folder_items.constFind(path);
    if (it != model.folder_items.constEnd() && it->ids.contains(cid)) out.push_back(path);
  }
  return out;
}

QStringList conns_under(const ConnectionModel& model, const FolderPath& base) {
  QStringList out;
  QSet<QString> seen;
  for (const FolderPath& path : model.folder_order) {
    if (!path_under(path, base)) continue;
    const auto it = model.folder_items.constFind(path);
    if (it == model.folder_items.constEnd()) continue;
    for (const QString& id : it->ids) {
      // A connection may sit in several folders below the base; only its first appearance is kept,
      // so ids a, b and then b, c give a, b, c.
      if (seen.contains(id)) continue;
      seen.insert(id);
      out << id;
    }
  }
  return out;
}

// With base {A, B} and a path {A, B, C}, the result is "B / C"; a connection directly in the base
// gives "B". Without a usable base or a match below it, the last name of the first real folder is
// returned, or an empty string.
QString rel_folder(const std::vector<FolderPath>& paths, const FolderPath& base) {
  if (!base.isEmpty() && base != no_folder_path()) {
    for (const FolderPath& path : paths) {
      if (!path_under(path, base)) continue;
      QStringList names{base.last()};
      names << path.mid(base.size());
      return names.join(QStringLiteral(" / "));
    }
  }
  for (const FolderPath& path : paths)
    if (path != no_folder_path() && !path.isEmpty()) return path.last();
  return {};
}

ConnPaths::ConnPaths(const ConnectionModel& model) {
  paths_.reserve(static_cast<qsizetype>(model.entries.size()));
  for (const FolderPath& path : model.folder_items_order) {
    const auto it = model.folder_items.constFind(path);
    if (it == model.folder_items.constEnd()) continue;
    for (const QString& id : it->ids) {
      std::vector<FolderPath>& list = paths_[id];
      // A folder lists a connection once; the check keeps a hand-made model honest too.
      if (list.empty() || list.back() != path) list.push_back(path);
    }
  }
}

const std::vector<FolderPath>& ConnPaths::of(const QString& cid) const {
  // Shared empty list, so an unknown id can also be answered by reference.
  static const std::vector<FolderPath> none;
  const auto it = paths_.constFind(cid);
  return it == paths_.constEnd() ? none : *it;
}

std::optional<FolderPath> selected_path(const ConnectionModel& model, const ListRow* row) {
  if (!row) return std::nullopt;
  if (row->kind == RowKind::Folder) return row->folder();
  if (!row->mapped()) return std::nullopt;
  // A connection row gives only its id here, so one listed in several folders resolves to the
  // first of them.
  std::vector<FolderPath> paths = conn_paths(model, row->cid());
  if (paths.empty()) return std::nullopt;
  return std::move(paths.front());
}

std::optional<QString> folder_label_of(const std::optional<FolderPath>& path) {
  if (!path || path->isEmpty() || *path == no_folder_path()) return std::nullopt;
  return path->join(QStringLiteral(" / "));
}

ExportChoice export_choice(const ConnectionModel& model, const ListRow* row) {
  if (row && row->kind == RowKind::Folder) return {conns_under(model, row->folder()), row->folder()};
  if (row && row->mapped()) {
    std::vector<FolderPath> paths = conn_paths(model, row->cid());
    return {QStringList{row->cid()}, paths.empty() ? FolderPath{} : std::move(paths.front())};
  }
  // No row, or one that is neither a folder nor mapped, selects the connections of all folders in
  // folder_order.
  return {conns_under(model, {}), {}};
}

}  // namespace kelmarin
