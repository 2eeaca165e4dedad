#include "ui/look/edit_menu.h"

#include "app/texts.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <utility>

namespace kelmarin {

namespace {

// The toolkit's entries as it names them without a translation loaded, and our keys.
constexpr std::pair<const char*, const char*> ENTRIES[] = {
    {"&Undo", "edit_undo"},   {"&Redo", "edit_redo"},     {"Cu&t", "edit_cut"},
    {"&Copy", "edit_copy"},   {"&Paste", "edit_paste"},   {"Delete", "edit_delete"},
    {"Select All", "edit_select_all"},
};

QMenu* standard_menu(QObject* watched, const QPoint& pos) {
  if (auto* line = qobject_cast<QLineEdit*>(watched)) {
    if (line->contextMenuPolicy() != Qt::DefaultContextMenu) return nullptr;
    return line->createStandardContextMenu();
  }
  // Text boxes get the mouse's event on their viewport and the keyboard's on themselves.
  auto* widget = static_cast<QWidget*>(watched);
  QObject* box = qobject_cast<QAbstractScrollArea*>(watched) ? watched : watched->parent();
  auto box_menu = [&](auto* edit) -> QMenu* {
    if (!edit || (edit != watched && edit->viewport() != watched)) return nullptr;
    if (edit->contextMenuPolicy() != Qt::DefaultContextMenu) return nullptr;
    return edit->createStandardContextMenu(edit->viewport()->mapFrom(widget->window(), widget->mapTo(widget->window(), pos)));
  };
  if (QMenu* menu = box_menu(qobject_cast<QPlainTextEdit*>(box))) return menu;
  return box_menu(qobject_cast<QTextEdit*>(box));
}

class EditMenus : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ContextMenu || !watched->isWidgetType()) return false;
    // A filter on the application sees the event before a disabled field drops it: a menu
    // there would paste into a field the user cannot edit.
    if (!static_cast<QWidget*>(watched)->isEnabled()) return false;
    auto* e = static_cast<QContextMenuEvent*>(event);
    QMenu* menu = standard_menu(watched, e->pos());
    if (!menu) return false;
    translate_edit_menu(menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
    return true;
  }
};

}  // namespace

void translate_edit_menu(QMenu* menu) {
  if (!menu) return;
  for (QAction* a : menu->actions()) {
    const QString text = a->text();
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    const QString name = tab < 0 ? text : text.left(tab);
    for (const auto& [stock, key] : ENTRIES) {
      if (name != QLatin1String(stock)) continue;
      a->setText(T(QLatin1String(key)) + (tab < 0 ? QString() : text.mid(tab)));
      break;
    }
  }
}

void install_edit_menus() {
  static QPointer<EditMenus> filter;
  if (filter || !qApp) return;
  filter = new EditMenus(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace kelmarin
