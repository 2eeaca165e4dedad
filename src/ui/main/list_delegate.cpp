/*
 * Draws the list's cells and keeps what it measured from one repaint to the next. paint reads the
 * row's tags, fills the background, picks one of three fonts, draws the icon in column 0 and then
 * the text: from a kept layout when it fits on one line, else through drawText. Widths and layouts
 * are kept per font kind and text, and both are dropped on a new look or a change of device.
 * text_width has to come before laid_out, because only it checks the device.
 */
#include "ui/main/list_delegate.h"

#include "ui/look/typography.h"
#include "ui/main/connection_tree_model.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace kelmarin {

void ListDelegate::set_look(const ListColors& colors, int row_height, const QFont& row_font) {
  colors_ = colors;
  row_height_ = row_height;
  row_font_ = row_font;
  small_font_ = tk_font(9);
  small_strong_font_ = tk_font(9, true);
  // The caches are keyed by font kind, not by the font itself, so entries made with the old fonts
  // would still be found.
  for (auto& w : widths_) w.clear();
  for (auto& t : laid_out_) t.clear();
  // An invalid index means no single row: the view lays out its items again and so asks sizeHint
  // for the new height.
  emit sizeHintChanged(QModelIndex());
}

void ListDelegate::follow_device(QPainter* painter) const {
  // Measures depend on the device: its resolution and its scale (hinted advances).
  const QPaintDevice* d = painter->device();
  const std::pair<int, qreal> device = d ? std::pair(d->logicalDpiX(), d->devicePixelRatioF()) : std::pair(0, 1.0);
  if (device == widths_device_) return;
  for (auto& w : widths_) w.clear();
  for (auto& t : laid_out_) t.clear();
  widths_device_ = device;
}

// The painter must already carry the font that `font` names; nothing here checks it. The reference
// points into the hash and holds only until the next insertion or clearing, so it is for immediate
// drawing.
const QStaticText& ListDelegate::laid_out(QPainter* painter, RowFont font, const QString& text) const {
  QHash<QString, QStaticText>& known = laid_out_[font];
  if (const auto it = known.constFind(text); it != known.cend()) return *it;
  // A bound on what a long session of scrolling keeps.
  if (known.size() >= 4000) known.clear();
  QStaticText t(text);
  // The default format guesses, and would draw a name that looks like markup as rich text.
  t.setTextFormat(Qt::PlainText);
  t.setTextWidth(-1);
  // Laid out now, in the painter's font: paint asks for the size before the first drawing, and it
  // would otherwise be measured in a default font.
  t.prepare(QTransform(), painter->font());
  return *known.insert(text, t);
}

qreal ListDelegate::text_width(QPainter* painter, RowFont font, const QString& text) const {
  follow_device(painter);
  QHash<QString, qreal>& known = widths_[font];
  if (const auto it = known.constFind(text); it != known.cend()) return *it;
  // A bound on what a long session of scrolling keeps.
  if (known.size() >= 20000) known.clear();
  const qreal w = QFontMetricsF(painter->fontMetrics()).horizontalAdvance(text);
  known.insert(text, w);
  return w;
}

std::optional<QColor> ListDelegate::background(const QStringList& tags, bool selected) const {
  // The order decides: the selection, then the first tag that has a tint, then the drop tag.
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
  // The view paints many cells with one painter, so the font, pen and clip set below must not
  // reach the next cell.
  painter->save();
  if (const std::optional<QColor> bg = background(tags, selected)) painter->fillRect(option.rect, *bg);

  const bool group = tags.contains(QLatin1String("group"));
  const bool login = tags.contains(QLatin1String("login"));
  const RowFont font = group ? GroupText : login ? SmallText : RowText;
  painter->setFont(font == GroupText ? small_strong_font_ : font == SmallText ? small_font_ : row_font_);
  painter->setPen(group || login ? colors_.secondary : colors_.text);

  QRect box = option.rect.adjusted(4, 0, -4, 0);
  if (index.column() == 0) {
    const QVariant deco = index.data(Qt::DecorationRole);
    if (deco.canConvert<QPixmap>()) {
      const QPixmap pm = deco.value<QPixmap>();
      if (!pm.isNull()) {
        // In logical pixels: a pixmap 32 pixels wide at scale 2 counts as 16, and the text then
        // starts 16 + 6 = 22 further right.
        const QSizeF size = pm.deviceIndependentSize();
        const QPointF at(box.left(), box.top() + (box.height() - size.height()) / 2.0);
        painter->drawPixmap(at, pm);
        box.setLeft(box.left() + int(size.width()) + 6);
      }
    }
  }
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!text.isEmpty()) {
    // A model that gives no alignment reads as 0 here, which stands for left and vertically
    // centred.
    const int align = index.data(Qt::TextAlignmentRole).toInt();
    const Qt::Alignment a = align ? Qt::Alignment(align) : (Qt::AlignLeft | Qt::AlignVCenter);
    // Eliding measures the text too; a text that fits (and has no variants after U+009C,
    // which eliding would choose from) is shown as it is.
    const bool fits = !text.contains(QChar(0x9C)) && text_width(painter, font, text) <= box.width();
    const QString shown = fits ? text : painter->fontMetrics().elidedText(text, Qt::ElideRight, box.width());
    // A line break would give the kept layout several lines; drawText with TextSingleLine keeps
    // such a text on one.
    if (fits && !text.contains(QChar::LineFeed) && !text.contains(QChar::CarriageReturn)) {
      // Placed as drawText places a single line: centred in the height, left or centred.
      const QStaticText& t = laid_out(painter, font, shown);
      const QSizeF size = t.size();
      const qreal x = a & Qt::AlignHCenter ? box.left() + (box.width() - size.width()) / 2.0 : box.left();
      const qreal y = box.top() + (box.height() - size.height()) / 2.0;
      // Clipped only when needed: a text taller than its row would paint over the rows above and
      // below.
      if (size.height() > box.height()) painter->setClipRect(box, Qt::IntersectClip);
      painter->drawStaticText(QPointF(x, y), t);
    } else {
      painter->drawText(box, int(a | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    }
  }
  painter->restore();
}

QSize ListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  s.setHeight(row_height_);
  return s;
}

}  // namespace kelmarin
