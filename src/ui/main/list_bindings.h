#pragma once
// What presses and keys on the connection list do beyond Qt's own handling: a press in the
// star column of a connection row toggles the favourite (and neither selects nor starts a
// drag); a double-click or Return on a connection, profile or Recent row connects it.
// Each handler returns true when it consumed the event.
#include "ui/main/connection_tree.h"

namespace kelmarin {

class WindowServices;

bool list_star_press(WindowServices& services, const ListEvent& e);
bool list_double_click(WindowServices& services, const ListEvent& e);
// Return on the list: connects a mapped row, opens or closes a group or folder row.
bool list_return(WindowServices& services, QTreeView* tree);

// Puts the handlers above into the list's dispatcher.
void bind_list_events(WindowServices& services, ConnectionTree* tree);

}  // namespace kelmarin
