#include "ui/main/popup_host.h"

#include "platform/clock.h"
#include "ui/look/kit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

namespace kelmarin {

namespace {
bool inside(const QWidget* outer, const QWidget* w) { return outer && w && (w == outer || outer->isAncestorOf(w)); }
}  // namespace

PopupHost::PopupHost(QWidget* master) : QObject(master), master_(master) {}

PopupHost::~PopupHost() {
  if (bindings_) qApp->removeEventFilter(this);
}

double PopupHost::now() const { return (clock_ ? *clock_ : platform::system_clock()).now(); }

void PopupHost::show_popup(const std::vector<PopupEntry>& items, const QPoint& pos, const QString& kind) {
  close_popup();
  auto* menu = new PopupMenu(master_, items, pos);
  menu->kind = kind;
  connect(menu, &PopupMenu::closed, this, [this, menu](const QString& k) { on_closed(menu, k); });
  popup_ = menu;
  if (!bindings_) install_bindings();
}

void PopupHost::on_closed(PopupMenu* menu, const QString& kind) {
  popup_closed_ = std::make_pair(kind, now());
  if (popup_ == menu) popup_ = nullptr;  // a newer menu stays recorded
}

void PopupHost::close_popup() {
  if (PopupMenu* menu = popup_) menu->close_menu();
  popup_ = nullptr;
}

void PopupHost::discard_popup() {
  if (PopupMenu* menu = popup_) menu->discard();
  popup_ = nullptr;
}

void PopupHost::toggle_popup(const QString& kind, const std::function<std::vector<PopupEntry>()>& items,
                             const QPoint& pos) {
  if (recently_closed(kind)) return;
  if (popup_ && popup_->kind == kind) {
    close_popup();
    return;
  }
  show_popup(items(), pos, kind);
}

void PopupHost::register_toggle(const QString& kind, QWidget* button) { toggles_[kind] = button; }

bool PopupHost::recently_closed(const QString& kind) const {
  return popup_closed_ && popup_closed_->first == kind && now() - popup_closed_->second < REOPEN_GUARD_S;
}

void PopupHost::install_bindings() {
  bindings_ = true;
  qApp->installEventFilter(this);
}

void PopupHost::_on_global_press(QWidget* pressed) {
  if (!popup_) return;
  if (popup_->contains(pressed)) return;
  // A press on the open menu's own toggle button is left to the button, which closes it.
  if (const auto it = toggles_.constFind(popup_->kind); it != toggles_.constEnd() && inside(*it, pressed)) return;
  close_popup();
}

void PopupHost::_on_global_wheel(QWidget* target) {
  if (popup_ && !popup_->contains(target)) close_popup();
}

void PopupHost::_check_app_focus() {
  // Focus in the menu or in another window of the program keeps it open.
  if (popup_ && !QApplication::focusWidget()) close_popup();
}

bool PopupHost::eventFilter(QObject* watched, QEvent* event) {
  // Every event of the program passes here: leave at once unless a menu is open and the
  // event is one of the few that close it.
  if (!popup_ || leaving(watched)) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (watched->isWidgetType()) _on_global_press(static_cast<QWidget*>(watched));
      break;
    case QEvent::Wheel:
      if (watched->isWidgetType()) _on_global_wheel(static_cast<QWidget*>(watched));
      break;
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && watched->isWidgetType()) close_popup();
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
      if (watched == master_) close_popup();
      break;
    case QEvent::WindowStateChange:
      if (watched == master_ && master_->isMinimized()) close_popup();
      break;
    case QEvent::FocusOut:
      if (inside(master_, qobject_cast<QWidget*>(watched))) after(this, FOCUS_CHECK_MS, [this] { _check_app_focus(); });
      break;
    default: break;
  }
  return false;  // never consumed: the widget's own handling goes on
}

}  // namespace kelmarin
