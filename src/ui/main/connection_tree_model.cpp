/*
 * Presents the flat vector of list records to Qt's views as a tree. An index carries its record's
 * position in that vector as internal id, while its row number counts among siblings; index,
 * parent and children_of translate between the two through the roots, children and parent fields.
 * set_rows swaps the vector inside a model reset, so indexes and record pointers taken earlier
 * must not be kept across it. The replaced records stay in stale_ until the zero-delay timer
 * fires.
 */
#include "ui/main/connection_tree_model.h"

#include "app/texts.h"

namespace kelmarin {

ConnectionTreeModel::ConnectionTreeModel(QObject* parent) : QAbstractItemModel(parent) {
  free_stale_.setSingleShot(true);
  free_stale_.setInterval(0);
  connect(&free_stale_, &QTimer::timeout, this, [this] { stale_ = ListRows(); });
}

void ConnectionTreeModel::set_icon_source(std::function<QPixmap(const QString&)> source) {
  icons_ = std::move(source);
  icon_cache_.clear();
  if (!rows_.rows.empty()) emit dataChanged(index_of(0), index_of(static_cast<int>(rows_.rows.size()) - 1));
}

void ConnectionTreeModel::set_rows(ListRows rows) {
  beginResetModel();
  // The old records move to stale_; a set still waiting there from an earlier rebuild is freed by
  // this assignment, and start() below begins the wait anew.
  stale_ = std::exchange(rows_, std::move(rows));
  endResetModel();
  free_stale_.start();
}

void ConnectionTreeModel::set_tags(int row, const QStringList& tags) {
  // Equal tags end here, so repeating the same highlight during a drag sends no signal and causes
  // no repaint.
  if (row < 0 || static_cast<size_t>(row) >= rows_.rows.size() || rows_.rows[static_cast<size_t>(row)].tags() == tags)
    return;
  rows_.rows[static_cast<size_t>(row)].edit().tags = tags;
  emit dataChanged(index_of(row, 0), index_of(row, kColumns - 1), {TagsRole});
}

QModelIndex ConnectionTreeModel::index_of(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(rows_.rows.size())) return {};
  // The first argument is the record's place among its siblings, the id its place in the vector:
  // position 7 holding the third child of its parent gives row 2 with id 7.
  return createIndex(rows_.rows[static_cast<size_t>(row)].row, column, quintptr(row));
}

QModelIndex ConnectionTreeModel::index_of(const QString& row_id) const {
  // An unknown id looks up as -1, which the overload above turns into an invalid index.
  return index_of(rows_.by_id.value(row_id, -1));
}

const ListRow* ConnectionTreeModel::row_at(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return nullptr;
  const auto i = static_cast<size_t>(index.internalId());
  return i < rows_.rows.size() ? &rows_.rows[i] : nullptr;
}

const std::vector<int>& ConnectionTreeModel::children_of(const QModelIndex& parent) const {
  // A shared empty list, so the function can return a reference in the childless cases too, and
  // not one to a temporary.
  static const std::vector<int> none;
  if (!parent.isValid()) return rows_.roots;
  if (parent.column() != 0) return none;
  const ListRow* r = row_at(parent);
  return r ? r->children : none;
}

QModelIndex ConnectionTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const std::vector<int>& kids = children_of(parent);
  if (row < 0 || row >= static_cast<int>(kids.size()) || column < 0 || column >= kColumns) return {};
  return createIndex(row, column, quintptr(kids[static_cast<size_t>(row)]));
}

QModelIndex ConnectionTreeModel::sibling(int row, int column, const QModelIndex& index) const {
  // The view asks for the other columns of a row all the time; they share its record.
  if (row == index.row() && index.model() == this) {
    if (column < 0 || column >= kColumns) return {};
    return createIndex(row, column, index.internalId());
  }
  return QAbstractItemModel::sibling(row, column, index);
}

QModelIndex ConnectionTreeModel::parent(const QModelIndex& child) const {
  const ListRow* r = row_at(child);
  if (!r || r->parent < 0) return {};
  // The parent comes back in column 0, the one column under which children_of finds rows.
  return index_of(r->parent);
}

int ConnectionTreeModel::rowCount(const QModelIndex& parent) const {
  return static_cast<int>(children_of(parent).size());
}

int ConnectionTreeModel::columnCount(const QModelIndex&) const { return kColumns; }

bool ConnectionTreeModel::hasChildren(const QModelIndex& parent) const { return !children_of(parent).empty(); }

QVariant ConnectionTreeModel::data(const QModelIndex& index, int role) const {
  const ListRow* r = row_at(index);
  if (!r) return {};
  switch (role) {
    // Value columns start at 1 while values() counts from 0, so column 2 reads values()[1].
    case Qt::DisplayRole: return index.column() == 0 ? r->text() : r->values()[static_cast<size_t>(index.column() - 1)];
    case Qt::DecorationRole: {
      if (index.column() != 0 || !icons_ || r->icon().isEmpty()) return {};
      auto it = icon_cache_.find(r->icon());
      // The source is asked once per name, even when it returns an empty pixmap; set_icon_source
      // clears the cache so that a new source is asked again.
      if (it == icon_cache_.end()) it = icon_cache_.insert(r->icon(), icons_(r->icon()));
      return *it;
    }
    case Qt::AccessibleTextRole:
      // A screen reader says what the star means rather than its glyph.
      if (index.column() == 1 && r->values()[ColFav] == QChar(0x2605)) return T(QStringLiteral("fav_group"));
      return {};
    case Qt::TextAlignmentRole:
      if (index.column() >= 1 && index.column() <= 3) return int(Qt::AlignCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    case RowIdRole: return r->id();
    case KindRole: return static_cast<int>(r->kind);
    case TagsRole: return r->tags();
    case IconNameRole: return r->icon();
    case ConnIdRole: return r->cid();
    case LoginIdRole: return r->lid() ? QVariant(*r->lid()) : QVariant();
    case FolderPathRole: return r->folder();
    case OpenRole: return r->open;
    default: return {};
  }
}

QVariant ConnectionTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::TextAlignmentRole)
    return section >= 1 && section <= 3 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (section) {
    case 0: return T(QStringLiteral("col_conn"));
    case 2: return QStringLiteral("SID");
    case 3: return T(QStringLiteral("col_client"));
    case 4: return T(QStringLiteral("col_user"));
    default: return QString();
  }
}

Qt::ItemFlags ConnectionTreeModel::flags(const QModelIndex& index) const {
  const ListRow* r = row_at(index);
  if (!r) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Every column of a row shares the record, whose children hang below column 0.
  if (r->children.empty()) f |= Qt::ItemNeverHasChildren;
  return f;
}

}  // namespace kelmarin
