#pragma once
// A vertical scrolling container whose bar shows only while the content is taller than the
// view, and the one application-wide wheel handler that scrolls the area under the pointer
// (which also brings a control reached with Tab into view).
#include "ui/look/kit.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QScrollBar;

namespace kelmarin {

class ScrollArea;

// The view: shows `inner` shifted by the scroll offset, in the colour behind the area.
class ScrollCanvas : public QWidget {
  Q_OBJECT
 public:
  ScrollCanvas(QWidget* parent, const QColor& background);
  QColor background() const { return background_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor background_;
};

class ScrollArea : public Frame {
  Q_OBJECT
 public:
  explicit ScrollArea(QWidget* parent);
  ~ScrollArea() override;

  ScrollCanvas* canvas;
  QWidget* inner;  // callers place their widgets here (give it a layout)
  QScrollBar* sb;

  // True when, at the last update, the content was more than 2 px taller than the view.
  bool scrollable() const { return scrollable_; }
  int offset() const;
  // Scrolls by `units`, each a tenth of the visible height, within the content.
  void scroll_units(int units);
  // Scrolls the least distance that shows `w`, a widget inside the content, whole.
  void ensure_visible(QWidget* w);
  void _update();

  // The wheel handler of the whole application (for a wheel event at screen position
  // `global` with vertical `delta`); true when an area scrolled.
  static bool _on_wheel(const QPoint& global, int delta);
  // The keyboard moved the focus to `w`: every area that holds it brings it into view.
  static void _on_keyboard_focus(QWidget* w);
  // Units scrolled for a wheel delta: 120 is one up (-1), -240 two down (+2).
  static int wheel_units(int delta);
  // The areas built so far, in order; destroyed ones leave when the wheel passes them.
  static std::vector<QPointer<ScrollArea>>& _areas();
  static bool _wheel_bound();
  static int wheel_handlers_installed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int requested_height() const;
  void place_inner();
  void _on_canvas();

  bool scrollable_ = false;
};

}  // namespace kelmarin
