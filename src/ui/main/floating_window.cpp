/*
 * Shows a picture kept in a raster backing store. update marks it stale and requests a repaint;
 * expose, paint and update events all end in render, which calls the virtual paint only if the
 * kept picture no longer fits and flushes it either way.
 */
#include "ui/main/floating_window.h"

#include <QPainter>
#include <QWidget>

namespace kelmarin {

FloatingWindow::FloatingWindow(Qt::WindowFlags extra) : store_(this) {
  setSurfaceType(QSurface::RasterSurface);
  setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
           extra);
}

void FloatingWindow::set_master(QWidget* master) {
  // windowHandle is null until the top-level window has a native one; the previous transient
  // parent then stays.
  QWindow* owner = master ? master->window()->windowHandle() : nullptr;
  if (owner && transientParent() != owner) setTransientParent(owner);
}

void FloatingWindow::set_color(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void FloatingWindow::update() {
  stale_ = true;
  if (isExposed()) requestUpdate();
}

QPixmap FloatingWindow::grab() {
  QPixmap pm(size() * devicePixelRatio());
  pm.setDevicePixelRatio(devicePixelRatio());
  QPainter p(&pm);
  paint(p);
  return pm;
}

bool FloatingWindow::event(QEvent* event) {
  if (event->type() == QEvent::UpdateRequest) {
    render();
    return true;
  }
  return QWindow::event(event);
}

void FloatingWindow::exposeEvent(QExposeEvent*) { render(); }

void FloatingWindow::paintEvent(QPaintEvent*) { render(); }

void FloatingWindow::render() {
  if (!isExposed()) return;
  const QRect all(QPoint(), size());
  // A new size or pixel ratio, as on a screen with another scale, also makes the kept picture
  // unusable.
  if (stale_ || store_.size() != size() || painted_ratio_ != devicePixelRatio()) {
    store_.resize(size());
    store_.beginPaint(all);
    {
      // The inner block ends the painter before endPaint, which must not run while one is active
      // on the store.
      QPainter p(store_.paintDevice());
      paint(p);
    }
    store_.endPaint();
    stale_ = false;
    painted_ratio_ = devicePixelRatio();
  }
  store_.flush(all);
}

void FloatingWindow::paint(QPainter& p) { p.fillRect(QRect(QPoint(), size()), color_); }

}  // namespace kelmarin
