/*
 * Scrolls content by moving `inner` up behind a canvas that clips it, with the scroll bar's value
 * holding the position. A change in the content or a resize of the canvas leads to _update, which
 * measures the content, sets the bar's range and visibility and places `inner`. Wheel steps,
 * keyboard focus and dragging change just the bar's value, whose signal places `inner` again. One
 * event filter on the application serves the areas through a shared list that each joins when
 * built.
 */
#include "ui/look/scroll_area.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace kelmarin {

namespace {
constexpr int BAR_WIDTH = 10;
constexpr int BAR_GAP = 4;

struct WheelState {
  std::vector<QPointer<ScrollArea>> areas;
  bool bound = false;
  int installed = 0;
};
WheelState& wheel() {
  static WheelState s;
  return s;
}

// Sees every wheel event of the application once, at the widget under the pointer, and
// lets it go on to that widget; and every focus that the keyboard moves, so that a control
// reached with Tab in a scrolled-away part of an area comes into view.
class WheelRouter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        ScrollArea::_on_keyboard_focus(static_cast<QWidget*>(watched));
      return false;
    }
    if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
    auto* we = static_cast<QWheelEvent*>(event);
    const QPoint global = we->globalPosition().toPoint();
    // A wheel event travels up to the parents of the widget it reached first; route it once.
    if (widget_at(global) != watched) return false;
    ScrollArea::_on_wheel(global, we->angleDelta().y());
    return false;
  }
};
}  // namespace

ScrollCanvas::ScrollCanvas(QWidget* parent, const QColor& background) : QWidget(parent), background_(background) {
  set_fill_color(this, background.name());
}

void ScrollCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), background_);
}

ScrollArea::ScrollArea(QWidget* parent) : Frame(parent) {
  configure_frame(transparent_frame());
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(0, 1);
  // The colour behind the area, fixed now.
  QColor bg;
  if (const auto c = _fx_resolve(this, background_behind(this))) bg = QColor::fromString(*c);
  if (!bg.isValid()) bg = QColor(mode_color(BRAND("surface")));
  canvas = new ScrollCanvas(this, bg);
  grid->addWidget(canvas, 0, 0);
  inner = new Frame(canvas, transparent_frame());
  inner->move(0, 0);
  sb = new QScrollBar(Qt::Vertical, this);
  sb->setFixedWidth(BAR_WIDTH);
  sb->setSingleStep(1);
  grid->addWidget(sb, 0, 1);
  grid->setColumnMinimumWidth(1, 0);
  sb->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(BAR_GAP);
  connect(sb, &QScrollBar::valueChanged, this, [this](int) { place_inner(); });
  // The filters go in once `sb` exists, because the updates they start use it.
  inner->installEventFilter(this);
  canvas->installEventFilter(this);
  wheel().areas.emplace_back(this);
  if (!wheel().bound && qApp) {
    qApp->installEventFilter(new WheelRouter(qApp));
    wheel().bound = true;
    ++wheel().installed;
  }
}

ScrollArea::~ScrollArea() = default;

int ScrollArea::requested_height() const {
  if (QLayout* l = inner->layout()) {
    const int w = canvas->width();
    // Wrapped text gets taller as the view narrows, so such a layout is measured at the canvas
    // width once there is one.
    if (l->hasHeightForWidth() && w > 0) return l->totalHeightForWidth(w);
    return l->totalSizeHint().height();
  }
  // QRect::bottom() is the last row inside the rectangle: children covering rows 0 to 99 give 99 +
  // 1 = 100.
  return inner->childrenRect().isEmpty() ? 0 : inner->childrenRect().bottom() + 1;
}

// isVisibleTo asks about the bar relative to this area, so the value counts even while the window
// itself is not shown.
int ScrollArea::offset() const { return sb->isVisibleTo(this) ? sb->value() : 0; }

void ScrollArea::place_inner() {
  const int h = requested_height();
  inner->setGeometry(0, -offset(), canvas->width(), std::max(h, 0));
}

bool ScrollArea::eventFilter(QObject* watched, QEvent* event) {
  // The update is queued, not run here: ChildAdded arrives while the child may still be under
  // construction, and the layout has yet to handle the event.
  if (watched == inner && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded ||
                           event->type() == QEvent::ChildRemoved)) {
    // The content's requested size may have changed.
    QMetaObject::invokeMethod(
        this, [this] { _update(); }, Qt::QueuedConnection);
  } else if (watched == canvas && event->type() == QEvent::Resize) {
    _on_canvas();
  }
  return false;
}

void ScrollArea::_on_canvas() { _update(); }

void ScrollArea::_update() {
  // Applies pending layout changes first, so that the height measured next is current.
  if (QLayout* l = inner->layout()) l->activate();
  const int content = requested_height();
  const int view = canvas->height();
  // Two spare pixels are tolerated: in a view of 300, content of 302 keeps the bar hidden and 303
  // shows it.
  const bool need = content > view + 2;
  sb->setRange(0, std::max(0, content - view));
  sb->setPageStep(std::max(1, view));
  if (need) {
    sb->show();
  } else {
    sb->hide();
    sb->setValue(0);  // back to the top
  }
  scrollable_ = need;
  // Needed even when the bar's value stayed the same and sent no signal, since the content's
  // height or the canvas width may have changed.
  place_inner();
}

void ScrollArea::scroll_units(int units) {
  const int unit = std::max(1, canvas->height() / 10);
  sb->setValue(std::clamp(sb->value() + units * unit, sb->minimum(), sb->maximum()));
}

int ScrollArea::wheel_units(int delta) {
  // Fractions of a notch are cut towards zero, then raised to one unit in their direction: 60
  // gives -1, -60 gives 1, and -300 gives 2.
  const int n = static_cast<int>(std::trunc(-static_cast<double>(delta) / 120.0));
  if (n != 0) return n;
  return delta > 0 ? -1 : 1;
}

bool ScrollArea::_on_wheel(const QPoint& global, int delta) {
  QWidget* w = widget_at(global);
  // Iterates over a copy because dead entries are erased from the shared list on the way.
  const auto snapshot = wheel().areas;
  for (const QPointer<ScrollArea>& area : snapshot) {
    if (!area) {
      auto& list = wheel().areas;
      list.erase(std::remove(list.begin(), list.end(), area), list.end());
      continue;
    }
    // The first match in building order wins, so of two nested scrollable areas the one built
    // earlier moves.
    if (!w || !contains_widget(area, w) || !area->scrollable()) continue;
    area->scroll_units(wheel_units(delta));
    return true;  // one area per event
  }
  return false;
}

void ScrollArea::ensure_visible(QWidget* w) {
  if (!w || !inner->isAncestorOf(w) || !scrollable_) return;
  constexpr int margin = 4;  // room for the focus ring around the control
  // Measured in `inner`, so the current scroll position does not matter. In a view of 300 at value
  // 0, a control at y 400 and 32 high spans 396 to 436, and the value becomes 136.
  const int top = w->mapTo(inner, QPoint(0, 0)).y() - margin;
  const int bottom = top + w->height() + 2 * margin;
  const int view = canvas->height();
  int value = sb->value();
  if (bottom > value + view) value = bottom - view;
  if (top < value) value = top;  // a control taller than the view shows its top
  sb->setValue(std::clamp(value, sb->minimum(), sb->maximum()));
}

void ScrollArea::_on_keyboard_focus(QWidget* w) {
  const auto snapshot = wheel().areas;
  for (const QPointer<ScrollArea>& area : snapshot)
    if (area) area->ensure_visible(w);
}

std::vector<QPointer<ScrollArea>>& ScrollArea::_areas() { return wheel().areas; }
bool ScrollArea::_wheel_bound() { return wheel().bound; }
int ScrollArea::wheel_handlers_installed() { return wheel().installed; }

}  // namespace kelmarin
