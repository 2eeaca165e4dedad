#pragma once
// Folder lookups over the list's model for exports and team packages: the folders that
// list a connection, the connections under a folder, and a connection's folder text
// relative to an exported folder. Folder paths are compared name by name, never as text.
#include "data/landscape.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelmarin {

class ConnectionModel;
struct ListRow;

// Whether `path` is `base` or lies below it; the empty base holds every path, NO_FOLDER
// included.
bool path_under(const FolderPath& path, const FolderPath& base);

// The folder paths whose members hold `cid`, in the order the model registered its folders
// (a landscape connection in no folder gives NO_FOLDER); empty when none does. One pass over
// the folders: callers that ask for many connections build a ConnPaths once instead.
std::vector<FolderPath> conn_paths(const ConnectionModel& model, const QString& cid);

// The ids of the connections of every folder at or below `base`, folders in the model's
// folder order and each folder's members in their order; each id once, at its first folder.
QStringList conns_under(const ConnectionModel& model, const FolderPath& base);

// The folder text of a package entry for a connection listed in `paths` (its conn_paths),
// exported with the base `base`: below a real base, the base's last name and the names of
// the connection's first path under it, joined by " / "; otherwise the last name of its
// first path other than NO_FOLDER, or empty text without one.
QString rel_folder(const std::vector<FolderPath>& paths, const FolderPath& base);

// Every connection's folder paths, gathered in one pass over the model. Stale once the
// model is rebuilt.
class ConnPaths {
 public:
  explicit ConnPaths(const ConnectionModel& model);
  // conn_paths of `cid`; empty for an id no folder lists.
  const std::vector<FolderPath>& of(const QString& cid) const;
  QString rel_folder(const QString& cid, const FolderPath& base) const { return kelmarin::rel_folder(of(cid), base); }

 private:
  QHash<QString, std::vector<FolderPath>> paths_;
};

// ---- The list's selection ----

// The folder of a selected row (nullptr: nothing selected): a folder row's path, the first
// folder of the connection a connection, favourite, recent or login row stands for (none
// when no folder lists it), none for a group header.
std::optional<FolderPath> selected_path(const ConnectionModel& model, const ListRow* row);
// A path as "A / B"; none for none, the empty path and NO_FOLDER.
std::optional<QString> folder_label_of(const std::optional<FolderPath>& path);

// What the Export command hands over for a selected row: a folder with everything below
// it, one connection with its first folder as base (the empty path without one), or
// everything with the empty base for no selection or a group header.
struct ExportChoice {
  QStringList cids;
  FolderPath base;
};
ExportChoice export_choice(const ConnectionModel& model, const ListRow* row);

}  // namespace kelmarin
