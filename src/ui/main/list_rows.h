#pragma once
// The rows of the connection list, made whole from the model, the stored profiles, the
// search words and the rows remembered open: the groups Favorites and Recent, the folders,
// a row per placement of a connection and its profile rows. Each row carries what it is
// (kind, connection and login ids, folder path) so nothing is ever parsed out of a row id;
// a landscape name may hold "|" or "|L|".
#include "data/landscape.h"
#include "data/records.h"
#include "ui/main/row_id_map.h"
#include "ui/main/search_match.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace kelmarin {

class ConnectionModel;
class ProfileIndex;

enum class RowKind { FavGroup, RecentGroup, Folder, Connection, Favorite, Profile, Recent };

// Value columns beside the tree column, in order.
enum ValueColumn { ColFav = 0, ColSid = 1, ColClient = 2, ColUser = 3 };

// What a row shows and stands for. A search rebuilds the list on every keystroke, and the
// rows of a connection placed the same way share one of these from one rebuild to the
// next, so a rebuild copies a pointer per row instead of some ten strings. Never changed
// once shared: edit() gives a copy of its own first.
struct RowTexts {
  QString id;
  QString text;
  QString icon;  // list icon name
  std::array<QString, 4> values;
  QStringList tags;
  QString cid;                 // connection, favourite, profile and recent rows
  std::optional<QString> lid;  // profile and recent rows
  FolderPath folder;           // folder rows: their path; connection rows: the folder they stand in
};

struct ListRow {
  RowKind kind = RowKind::Folder;
  int parent = -1;  // index of the parent row; -1 at the root
  int row = 0;      // position among the parent's children
  bool open = false;
  std::vector<int> children;
  std::shared_ptr<const RowTexts> texts;  // none: all empty

  const QString& id() const { return t().id; }
  const QString& text() const { return t().text; }
  const QString& icon() const { return t().icon; }
  const std::array<QString, 4>& values() const { return t().values; }
  const QStringList& tags() const { return t().tags; }
  const QString& cid() const { return t().cid; }
  const std::optional<QString>& lid() const { return t().lid; }
  const FolderPath& folder() const { return t().folder; }
  // The texts to fill or change, this row's own.
  RowTexts& edit();

  // Rows of the row map: they stand for a connection (and maybe a login).
  bool mapped() const { return kind != RowKind::FavGroup && kind != RowKind::RecentGroup && kind != RowKind::Folder; }

 private:
  const RowTexts& t() const;
};

struct ListRows {
  std::vector<ListRow> rows;  // in insertion order
  std::vector<int> roots;     // top-level rows in order
  std::vector<int> iid_map;   // the mapped rows, in insertion order
  RowIdMap by_id;             // row id to row
  bool searching = false;
  int matching = 0;       // connections shown (each once)
  int total = 0;          // connections in the model
  QSet<QString> partial;  // connections matched through some of their logins only
  QString count_text;

  const ListRow* find(const QString& id) const {
    const int at = by_id.value(id);
    return at < 0 ? nullptr : &rows[static_cast<size_t>(at)];
  }
};

// What the rows of connections with a stored profile show of their logins, and the texts
// of every connection's rows, kept from one rebuild to the next: every keystroke of a
// search rebuilds the list, while profiles rarely change. Each connection's part keeps the
// stored values it was made from and is made again as soon as they read otherwise, so no
// change of the data file needs telling; rows made in another language are made again.
class RowCache {
 public:
  RowCache();
  ~RowCache();
  RowCache(RowCache&&) noexcept;
  RowCache& operator=(RowCache&&) noexcept;
  // Lets go of everything, as after a reload.
  void clear();

  struct Parts;
  Parts& parts() { return *parts_; }

 private:
  std::unique_ptr<Parts> parts_;
};

struct ListInputs {
  const ConnectionModel& model;
  const Json& profiles;  // the `profiles` section
  const ProfileIndex& profile_index;
  const Json& folder_colors;  // the setting: folder key to mark name
  const QSet<QString>& open_iids;
  QStringList tokens;
  RowCache* cache = nullptr;  // none: one for this rebuild only
};

ListRows build_list_rows(const ListInputs& in);

// The tag of a colour mark ("col_teal"), or empty for anything that is no mark name.
QString colour_tag(const Json* mark);

// The row to select after a rebuild and the connection and login it makes current; no row
// (-1) with both none.
struct ListSelection {
  int row = -1;
  std::optional<QString> cid;
  std::optional<QString> lid;
};
ListSelection choose_selection(const ListRows& rows, const ProfileIndex& profiles,
                               const std::optional<QString>& selected_before, const std::optional<QString>& current_id,
                               const std::optional<QString>& current_lid);

}  // namespace kelmarin
