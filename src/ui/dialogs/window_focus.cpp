#include "ui/dialogs/window_focus.h"

#include <QWidget>

namespace kelmarin {

void refocus(QWidget* win) {
  if (!win) return;
  QWidget* top = win->window();
  if (top->isMinimized()) top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
  if (!top->isVisible()) top->show();
  top->raise();
  top->activateWindow();
  // The window may have had its focus widget taken away while the picker was up.
  if (!top->focusWidget()) top->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace kelmarin
