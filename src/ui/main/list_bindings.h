#pragma once
// What presses and keys on the connection list do beyond Qt's own handling: a press in the
// star column of a connection row toggles the favourite (and neither selects nor starts a
// drag); a double-click or Return on a connection, profile or Recent row connects it.
// Each handler returns true when it consumed the event.
#include <QPoint>

class QTreeView;

namespace kelmarin {

class WindowServices;

// `pos` in the view's viewport.
bool list_star_press(WindowServices& services, QTreeView* tree, const QPoint& pos);
bool list_double_click(WindowServices& services, QTreeView* tree, const QPoint& pos);
// Return on the list: connects a mapped row, opens or closes a group or folder row.
bool list_return(WindowServices& services, QTreeView* tree);

// Routes the plain view's press, double-click and Return to the handlers above.
void bind_list_events(WindowServices& services, QTreeView* tree);

}  // namespace kelmarin
