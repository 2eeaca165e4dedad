/*
 * Turns a resolved drop target into the complete list to store. drop_order looks up the reference
 * among the shown rows, takes the siblings or members from the model, and lets move_within reorder
 * them; with_order then puts the resulting OrderWrite into a setting object. A failed lookup ends
 * in nullopt, so no partial order comes out.
 */
#include "ui/main/drop_order.h"

#include "ui/main/connection_model.h"

namespace kelmarin {

std::optional<QStringList> move_within(QStringList list, const QString& moved, const QString& ref, bool after) {
  if (!list.removeOne(moved)) return std::nullopt;
  // Searched after the removal, so the index already fits the shortened list: moving a after c in
  // [a, b, c] leaves [b, c], at is 1, and the insert at 2 gives [b, c, a].
  const qsizetype at = list.indexOf(ref);
  if (at < 0) return std::nullopt;
  list.insert(at + (after ? 1 : 0), moved);
  return list;
}

std::optional<OrderWrite> drop_order(const ConnectionModel& model, const ListRows& rows, const DragSource& src,
                                     const DropTarget& target) {
  const ListRow* ref = rows.find(target.ref);
  if (!ref) return std::nullopt;
  if (target.type == DropTarget::Type::FolderMove) {
    if (src.path.isEmpty() || ref->kind != RowKind::Folder || ref->folder().isEmpty()) return std::nullopt;
    const FolderPath parent = src.path.mid(0, src.path.size() - 1);
    // Every sibling of the model, not only those the list shows.
    QStringList names;
    // src.path is not empty here, so the equal size also guarantees that p has a last() to take.
    for (const FolderPath& p : model.folder_order)
      if (p != no_folder_path() && p.size() == src.path.size() && p.mid(0, p.size() - 1) == parent) names << p.last();
    const std::optional<QStringList> moved = move_within(names, src.path.last(), ref->folder().last(), target.after);
    if (!moved) return std::nullopt;
    return OrderWrite{QStringLiteral("folder_sort"), folder_key(parent), *moved};
  }
  if (target.type == DropTarget::Type::ConnMove) {
    if (!src.folder || ref->kind != RowKind::Connection) return std::nullopt;
    const auto members = model.folder_items.constFind(*src.folder);
    if (members == model.folder_items.constEnd()) return std::nullopt;
    const std::optional<QStringList> moved = move_within(members->ids, src.cid, ref->cid(), target.after);
    if (!moved) return std::nullopt;
    return OrderWrite{QStringLiteral("conn_sort"), folder_key(*src.folder), *moved};
  }
  return std::nullopt;
}

Json with_order(const Json& setting, const OrderWrite& write) {
  Json out = setting.is_object() ? setting : Json::object();
  Json values = Json::array();
  for (const QString& v : write.values) values.push_back(v.toStdString());
  out[write.key.toStdString()] = std::move(values);
  return out;
}

}  // namespace kelmarin
