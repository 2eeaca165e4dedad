#include "ui/main/list_delegate.h"

#include "ui/look/typography.h"
#include "ui/main/connection_tree_model.h"

#include <QPainter>
#include <QPixmap>

namespace kelmarin {

void ListDelegate::set_look(const ListColors& colors, int row_height, const QFont& row_font) {
  colors_ = colors;
  row_height_ = row_height;
  row_font_ = row_font;
  small_font_ = tk_font(9);
  small_strong_font_ = tk_font(9, true);
  emit sizeHintChanged(QModelIndex());
}

std::optional<QColor> ListDelegate::background(const QStringList& tags, bool selected) const {
  if (selected) return colors_.selection;
  for (const QString& t : tags)
    if (const std::optional<QColor> tint = tint_of_tag(colors_, t)) return tint;
  // The favourites group while a dragged connection would be added to it.
  if (tags.contains(QLatin1String("drop"))) return colors_.selection;
  return std::nullopt;
}

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QStringList tags = index.data(ConnectionTreeModel::TagsRole).toStringList();
  const bool selected = option.state & QStyle::State_Selected;
  painter->save();
  if (const std::optional<QColor> bg = background(tags, selected)) painter->fillRect(option.rect, *bg);

  const bool group = tags.contains(QLatin1String("group"));
  const bool login = tags.contains(QLatin1String("login"));
  painter->setFont(group ? small_strong_font_ : login ? small_font_ : row_font_);
  painter->setPen(group || login ? colors_.secondary : colors_.text);

  QRect box = option.rect.adjusted(4, 0, -4, 0);
  if (index.column() == 0) {
    const QVariant deco = index.data(Qt::DecorationRole);
    if (deco.canConvert<QPixmap>()) {
      const QPixmap pm = deco.value<QPixmap>();
      if (!pm.isNull()) {
        const QSizeF size = pm.deviceIndependentSize();
        const QPointF at(box.left(), box.top() + (box.height() - size.height()) / 2.0);
        painter->drawPixmap(at, pm);
        box.setLeft(box.left() + int(size.width()) + 6);
      }
    }
  }
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!text.isEmpty()) {
    const int align = index.data(Qt::TextAlignmentRole).toInt();
    const Qt::Alignment a = align ? Qt::Alignment(align) : (Qt::AlignLeft | Qt::AlignVCenter);
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, box.width());
    painter->drawText(box, int(a | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
  }
  painter->restore();
}

QSize ListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  s.setHeight(row_height_);
  return s;
}

}  // namespace kelmarin
