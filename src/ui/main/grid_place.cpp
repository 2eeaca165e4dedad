#include "ui/main/grid_place.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QWidget>

namespace kelmarin {

namespace {
// The box of one cell: its margins are the pads, and a box whose widget is hidden takes no
// room at all (a plain box would still claim its margins).
class PadCell : public QHBoxLayout {
 public:
  QSize sizeHint() const override { return isEmpty() ? QSize(0, 0) : QHBoxLayout::sizeHint(); }
  QSize minimumSize() const override { return isEmpty() ? QSize(0, 0) : QHBoxLayout::minimumSize(); }
};
}  // namespace

QGridLayout* make_grid(QWidget* owner) {
  auto* grid = new QGridLayout(owner);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  return grid;
}

void place(QGridLayout* grid, QWidget* widget, int row, int column, const QString& sticky, Pad padx, Pad pady,
           int row_span, int column_span) {
  const bool n = sticky.contains(QLatin1Char('n')), s = sticky.contains(QLatin1Char('s'));
  const bool e = sticky.contains(QLatin1Char('e')), w = sticky.contains(QLatin1Char('w'));
  Qt::Alignment align;
  if (!(e && w)) align |= w ? Qt::AlignLeft : e ? Qt::AlignRight : Qt::AlignHCenter;
  if (!(n && s)) align |= n ? Qt::AlignTop : s ? Qt::AlignBottom : Qt::AlignVCenter;
  // The pads belong to the cell, not to the widget: a box of its own carries them.
  auto* cell = new PadCell;
  cell->setContentsMargins(padx.before, pady.before, padx.after, pady.after);
  cell->setSpacing(0);
  cell->addWidget(widget, 0, align);
  grid->addLayout(cell, row, column, row_span, column_span);
}

}  // namespace kelmarin
