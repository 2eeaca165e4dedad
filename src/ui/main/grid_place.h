#pragma once
// Placing a widget in a grid cell the way the window's layout is described: `sticky` names
// the cell edges ("n", "s", "e", "w") the widget stretches to (none: centred at its own
// size), and the pads are space outside the widget inside its cell, one number for both
// sides or (before, after). Hiding the widget frees its cell; showing it again puts it back
// in the same place.
#include <QString>

class QGridLayout;
class QWidget;

namespace kelmarin {

struct Pad {
  int before = 0;
  int after = 0;
  Pad() = default;
  Pad(int both) : before(both), after(both) {}  // NOLINT: a single number pads both sides
  Pad(int b, int a) : before(b), after(a) {}
};

// A grid with no spacing or margins of its own: all space comes from the pads.
QGridLayout* make_grid(QWidget* owner);

void place(QGridLayout* grid, QWidget* widget, int row, int column, const QString& sticky = {}, Pad padx = {},
           Pad pady = {}, int row_span = 1, int column_span = 1);

}  // namespace kelmarin
