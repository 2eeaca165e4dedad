#pragma once
// The manual order a drop writes: the complete sibling list of one parent folder
// (folder_sort) or the complete member list of one folder (conn_sort), under the key of
// that parent or folder. Nothing is written when the dragged item or the reference has
// left the model meanwhile (a reload rebuilt the list during the drag).
#include "data/records.h"
#include "ui/main/drop_target.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kelmarin {

class ConnectionModel;

// `list` with `moved` taken out and put in again before `ref`, or after it; none when
// either is missing from the list.
std::optional<QStringList> move_within(QStringList list, const QString& moved, const QString& ref, bool after);

struct OrderWrite {
  QString setting;  // "folder_sort" or "conn_sort"
  QString key;      // folder_key of the parent folder or of the folder
  QStringList values;
};

// The write of a folder or connection move; none for favourite targets and stale drops.
std::optional<OrderWrite> drop_order(const ConnectionModel& model, const ListRows& rows, const DragSource& src,
                                     const DropTarget& target);

// `setting` (an object, else taken as empty) with `write`'s key replaced, the other keys kept.
Json with_order(const Json& setting, const OrderWrite& write);

}  // namespace kelmarin
