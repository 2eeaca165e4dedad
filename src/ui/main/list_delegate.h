#pragma once
// Paints one cell of the connection list from the tags its row carries: the colour mark's
// tint, then the selection (which wins), then icon and text in the row kind's colour and font.
#include "ui/main/list_style.h"

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <array>
#include <utility>

namespace kelmarin {

class ListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void set_look(const ListColors& colors, int row_height, const QFont& row_font);

  // The background of a row: the selection, else its tint; none for an untinted row.
  std::optional<QColor> background(const QStringList& tags, bool selected) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  enum RowFont { RowText, SmallText, GroupText, FontCount };
  // The width of `text` in the painter's font, which is `font`: the rows on screen are
  // much the same from one repaint to the next, and measuring a text shapes it whole.
  qreal text_width(QPainter* painter, RowFont font, const QString& text) const;
  // `text` laid out once in the painter's font, which is `font`: every keystroke of a
  // search repaints the rows on screen, mostly with texts shown a moment before, and
  // shaping a text is most of painting it.
  const QStaticText& laid_out(QPainter* painter, RowFont font, const QString& text) const;
  // Drops what was measured or laid out for another device.
  void follow_device(QPainter* painter) const;

  ListColors colors_;
  int row_height_ = 33;
  QFont row_font_;
  QFont small_font_;
  QFont small_strong_font_;
  mutable std::array<QHash<QString, qreal>, FontCount> widths_;
  mutable std::array<QHash<QString, QStaticText>, FontCount> laid_out_;
  mutable std::pair<int, qreal> widths_device_{0, 0.0};  // resolution and scale both are for
};

}  // namespace kelmarin
