#include "ui/main/list_bindings.h"

#include "ui/main/connect_flow.h"
#include "ui/main/connection_list.h"
#include "ui/main/details_panel.h"
#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>

namespace kelmarin {

namespace {

// The star column follows the tree column.
constexpr int STAR_COLUMN = 1 + ColFav;

const ListRow* row_of(WindowServices& services, const QModelIndex& at) {
  ConnectionList* list = services.parts().list.get();
  return list && at.isValid() ? list->tree_model().row_at(at) : nullptr;
}

void connect_row(WindowServices& services, const ListRow& r) {
  if (ConnectFlow* c = services.parts().connect.get()) c->connect(r.cid, r.lid);
}

class ListEvents : public QObject {
 public:
  ListEvents(WindowServices& services, QTreeView* tree) : QObject(tree), services_(services), tree_(tree) {
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == tree_->viewport()) {
      if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton) return false;
        const QPoint pos = m->position().toPoint();
        if (event->type() == QEvent::MouseButtonPress) return list_star_press(services_, tree_, pos);
        return list_double_click(services_, tree_, pos);
      }
      return false;
    }
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
      const auto* k = static_cast<QKeyEvent*>(event);
      if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & ~Qt::KeypadModifier))
        return list_return(services_, tree_);
    }
    return false;
  }

 private:
  WindowServices& services_;
  QTreeView* tree_;
};

}  // namespace

bool list_star_press(WindowServices& services, QTreeView* tree, const QPoint& pos) {
  const QModelIndex at = tree->indexAt(pos);
  if (!at.isValid() || at.column() != STAR_COLUMN) return false;
  const ListRow* r = row_of(services, at);
  if (!r || !r->mapped() || r->lid) return false;
  if (DetailsPanel* d = services.parts().details.get()) d->toggle_favorite(r->cid);
  return true;
}

bool list_double_click(WindowServices& services, QTreeView* tree, const QPoint& pos) {
  const QModelIndex at = tree->indexAt(pos);
  const ListRow* r = row_of(services, at);
  if (!r || !r->mapped()) return false;  // Qt opens or closes the row
  if (at.column() == STAR_COLUMN) return true;  // the press already toggled the star
  connect_row(services, *r);
  return true;
}

bool list_return(WindowServices& services, QTreeView* tree) {
  const QModelIndexList sel = tree->selectionModel() ? tree->selectionModel()->selectedRows() : QModelIndexList();
  if (sel.isEmpty()) return true;
  const ListRow* r = row_of(services, sel.first());
  if (!r) return true;
  if (r->mapped())
    connect_row(services, *r);
  else
    tree->setExpanded(sel.first(), !tree->isExpanded(sel.first()));
  return true;
}

void bind_list_events(WindowServices& services, QTreeView* tree) { new ListEvents(services, tree); }

}  // namespace kelmarin
