#pragma once
// The item model of the connection list over the row records of one rebuild. A rebuild
// swaps the records whole inside one model reset: no row is inserted on its own.
#include "ui/main/list_rows.h"

#include <QAbstractItemModel>
#include <QPixmap>
#include <QTimer>

#include <functional>

namespace kelmarin {

class ConnectionTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  // Column 0 is the tree (text and icon), then the value columns star, SID, client, user.
  static constexpr int kColumns = 5;

  enum Role {
    RowIdRole = Qt::UserRole + 1,  // QString
    KindRole,                      // int, a RowKind
    TagsRole,                      // QStringList, in the order the row carries them
    IconNameRole,                  // QString, the list icon's name
    ConnIdRole,                    // QString; empty for groups and folders
    LoginIdRole,                   // QString; null (QVariant()) when the row has no login
    FolderPathRole,                // QStringList: a folder row's path, the folder a connection row is in
    OpenRole,                      // bool: the row starts expanded
  };

  explicit ConnectionTreeModel(QObject* parent = nullptr);

  // The icon of a list icon name (the view's scale and appearance); none: no icons.
  void set_icon_source(std::function<QPixmap(const QString& name)> source);

  // Replaces every row in one reset.
  void set_rows(ListRows rows);
  const ListRows& rows() const { return rows_; }
  // Changes one row's tags in place (the drag's highlight of the Favorites group).
  void set_tags(int row, const QStringList& tags);

  QModelIndex index_of(int row, int column = 0) const;
  QModelIndex index_of(const QString& row_id) const;
  // The record behind an index; nullptr for the root or an index of another model.
  const ListRow* row_at(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const std::vector<int>& children_of(const QModelIndex& parent) const;

  ListRows rows_;
  // The rows a rebuild replaced, freed once the event loop is back, after the new rows
  // have been painted: freeing twenty thousand rows is a good part of a rebuild.
  ListRows stale_;
  QTimer free_stale_;
  std::function<QPixmap(const QString&)> icons_;
  mutable QHash<QString, QPixmap> icon_cache_;
};

}  // namespace kelmarin
