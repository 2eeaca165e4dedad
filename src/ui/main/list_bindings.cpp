/*
 * Connects the list's event dispatcher to the parts that act on it. bind_list_events fills the
 * ListBindings slots with small lambdas; the star, double-click and Return handlers find the row
 * record through row_of and pass its ids to the details panel or the connect flow, while menu and
 * drag events go straight to their parts. The lambdas hold services by reference, so it must
 * outlive the tree's bindings.
 */
#include "ui/main/list_bindings.h"

#include "ui/main/connect_flow.h"
#include "ui/main/connection_list.h"
#include "ui/main/details_panel.h"
#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"

#include <QPointer>

namespace kelmarin {

namespace {

// The star column follows the tree column.
constexpr int STAR_COLUMN = 1 + ColFav;

// Null for an invalid index as well as for a missing list, so callers need a single test.
const ListRow* row_of(WindowServices& services, const QModelIndex& at) {
  ConnectionList* list = services.parts().list.get();
  return list && at.isValid() ? list->tree_model().row_at(at) : nullptr;
}

void connect_row(WindowServices& services, const ListRow& r) {
  if (ConnectFlow* c = services.parts().connect.get()) c->connect(r.cid(), r.lid());
}

}  // namespace

bool list_star_press(WindowServices& services, const ListEvent& e) {
  if (e.column != STAR_COLUMN) return false;
  const ListRow* r = row_of(services, e.index);
  // A row with a lid is left alone, as is one that is not mapped: false hands the press back to
  // the normal handling.
  if (!r || !r->mapped() || r->lid()) return false;
  if (DetailsPanel* d = services.parts().details.get()) d->toggle_favorite(r->cid());
  // Consumed even when there is no details panel, so a press on the star does not go on to select
  // the row.
  return true;
}

bool list_double_click(WindowServices& services, const ListEvent& e) {
  const ListRow* r = row_of(services, e.index);
  if (!r || !r->mapped()) return false;      // Qt opens or closes the row
  if (e.column == STAR_COLUMN) return true;  // the press already toggled the star
  connect_row(services, *r);
  return true;
}

bool list_return(WindowServices& services, QTreeView* tree) {
  const QModelIndexList sel = tree->selectionModel() ? tree->selectionModel()->selectedRows() : QModelIndexList();
  // Return counts as handled even with nothing selected or no row found, so it is not passed on.
  if (sel.isEmpty()) return true;
  const ListRow* r = row_of(services, sel.first());
  if (!r) return true;
  if (r->mapped()) connect_row(services, *r);
  else tree->setExpanded(sel.first(), !tree->isExpanded(sel.first()));
  return true;
}

void bind_list_events(WindowServices& services, ConnectionTree* tree) {
  ListBindings& b = tree->bindings();
  b.on_click = [&services](const ListEvent& e) { return list_star_press(services, e); };
  b.on_double_click = [&services](const ListEvent& e) { return list_double_click(services, e); };
  // The QPointer becomes null when the tree is destroyed, and the handler then reports the key as
  // not consumed.
  b.on_tree_enter = [&services, view = QPointer<QTreeView>(tree)](const ListEvent&) {
    return view ? list_return(services, view) : false;
  };
  // The menus and the drag are looked up at each event: tests put doubles in their place.
  b.on_right_click = [&services](const ListEvent& e) {
    MainMenu* m = services.parts().menu.get();
    return m && m->on_right_click(e);
  };
  b.on_context_key = [&services](const ListEvent&) {
    MainMenu* m = services.parts().menu.get();
    return m && m->on_context_key();
  };
  b.dnd_press = [&services](const ListEvent& e) {
    ListDrag* d = services.parts().drag.get();
    // A missing part yields false, so the event goes on as if no handler were bound.
    return d && d->press(e);
  };
  b.dnd_motion = [&services](const ListEvent& e) {
    ListDrag* d = services.parts().drag.get();
    return d && d->motion(e);
  };
  b.dnd_release = [&services](const ListEvent& e) {
    ListDrag* d = services.parts().drag.get();
    return d && d->release(e);
  };
  // Ending a drag does not consume the event; false lets its normal handling follow.
  b.dnd_end = [&services](const ListEvent&) {
    if (ListDrag* d = services.parts().drag.get()) d->end();
    return false;
  };
}

}  // namespace kelmarin
