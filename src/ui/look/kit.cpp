/*
 * Provides the groundwork for the controls: delayed calls bound to an owner, theme colours turned
 * into paintable ones, a window's Enter button, the framed base widget and the mark for widgets on
 * their way out. A delayed call shares its state between the caller's handle and either a real
 * timer or the queue of a manual clock; both end in fire(), which runs it at most once. Frames
 * keep theme values and resolve them only while painting, so a change of appearance needs just a
 * repaint.
 */
#include "ui/look/kit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace kelmarin {

// ---- Timers ----

struct Pending::State {
  QPointer<QObject> owner;
  std::function<void()> fn;
  QPointer<QTimer> timer;  // real clock only
  qint64 due = 0;          // manual clock only
  // Breaks ties between calls due at the same moment: the one scheduled first runs first.
  quint64 order = 0;
  bool done = false;
};

namespace {
struct ManualClock {
  bool on = false;
  qint64 now = 0;
  quint64 next_order = 0;
  std::vector<std::shared_ptr<Pending::State>> queue;
};
ManualClock& clock() {
  static ManualClock c;
  return c;
}

// Marked done before the call, so that a callback cancelling its own handle finds nothing left to
// do. The function is moved out first and what it captured is released once it returns. The timer
// is deleted later because this runs inside its own timeout signal.
void fire(const std::shared_ptr<Pending::State>& s) {
  if (s->done) return;
  s->done = true;
  if (s->timer) s->timer->deleteLater();
  if (!s->owner) return;  // its control is gone: nothing to do
  auto fn = std::move(s->fn);
  s->fn = nullptr;
  if (fn) fn();
}
}  // namespace

// Harmless when repeated or after the call has run. Dropping the function frees its captures at
// once; on the manual clock the entry stays queued, skipped as done, until a later fired call
// sweeps it out.
void Pending::cancel() {
  if (!state_ || state_->done) return;
  state_->done = true;
  state_->fn = nullptr;
  if (state_->timer) {
    state_->timer->stop();
    state_->timer->deleteLater();
  }
}

bool Pending::active() const { return state_ && !state_->done && state_->owner; }

// Without an owner the function never runs and the handle comes back already finished. A negative
// delay counts as 0.
Pending after(QObject* owner, int ms, std::function<void()> fn) {
  auto s = std::make_shared<Pending::State>();
  s->owner = owner;
  s->fn = std::move(fn);
  if (!owner) {
    s->done = true;
    return Pending(s);
  }
  if (clock().on) {
    s->due = clock().now + std::max(0, ms);
    s->order = clock().next_order++;
    clock().queue.push_back(s);
  } else {
    // The timer is a child of the owner: it dies with it, and with it the call.
    auto* t = new QTimer(owner);
    t->setSingleShot(true);
    s->timer = t;
    // The connection keeps the state alive for as long as the timer exists.
    QObject::connect(t, &QTimer::timeout, t, [s] { fire(s); });
    t->start(std::max(0, ms));
  }
  return Pending(s);
}

// Switching back drops the queued calls without running them, while the manual time keeps its
// value for the next use.
void set_manual_clock_for_testing(bool manual) {
  clock().on = manual;
  if (!manual) clock().queue.clear();
}

bool manual_clock() { return clock().on; }

// Real time counts from the first such call, so only differences between two readings mean
// anything.
qint64 clock_ms() {
  if (clock().on) return clock().now;
  static QElapsedTimer since;
  if (!since.isValid()) since.start();
  return since.elapsed();
}

// With the clock at 0 and a step of 100, a call due at 30 that schedules another 50 later sees
// that one run too, at 80; one due at 130 stays queued.
void advance_clock_for_testing(int ms) {
  ManualClock& c = clock();
  const qint64 end = c.now + ms;
  for (;;) {
    // The earliest call due by `end`; calls scheduled while firing join the queue.
    auto best = c.queue.end();
    for (auto it = c.queue.begin(); it != c.queue.end(); ++it) {
      if ((*it)->done) continue;
      if ((*it)->due > end) continue;
      if (best == c.queue.end() || (*it)->due < (*best)->due ||
          ((*it)->due == (*best)->due && (*it)->order < (*best)->order))
        best = it;
    }
    if (best == c.queue.end()) break;
    // A copy, because the callback may add to the queue and so invalidate the iterator.
    auto s = *best;
    // Set before firing, so that a delay started in the callback counts from this call's due time
    // and not from the end of the step.
    c.now = std::max(c.now, s->due);
    fire(s);
    c.queue.erase(std::remove_if(c.queue.begin(), c.queue.end(), [](const auto& q) { return q->done; }), c.queue.end());
  }
  c.now = end;
}

// ---- Colours ----

QString transparent() { return QStringLiteral("transparent"); }

bool is_transparent(const ThemeValue& v) {
  const auto* s = std::get_if<QString>(&v);
  return s && *s == QLatin1String("transparent");
}

// No value means "paint nothing": for transparent, for a value that does not resolve and for a
// text that is no colour. Callers must test for it.
std::optional<QColor> paint_color(const QWidget* w, const ThemeValue& v) {
  if (is_transparent(v)) return std::nullopt;
  const auto text = _fx_resolve(w, v);
  if (!text) return std::nullopt;
  const QColor c = QColor::fromString(*text);
  if (!c.isValid()) return std::nullopt;
  return c;
}

ThemeValue role(RoleName name) { return BRAND(name.name); }

void paint_focus_ring(QPainter& p, const QWidget* w, const QRectF& r, int radius) {
  const auto c = paint_color(w, role("text"));
  if (!c) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(*c, 2));
  p.setBrush(Qt::NoBrush);
  // The pen is 2 wide and centred on its line, so an inset of 1 keeps the ring inside the
  // rectangle; the radius shrinks by the same amount to stay parallel to the corner.
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), std::max(0, radius - 1), std::max(0, radius - 1));
  p.restore();
}

namespace {
constexpr char ENTER_BUTTON[] = "kelmarin_enter_button";
}  // namespace

void set_enter_button(QWidget* window, QWidget* button) {
  // Kept as a guarded pointer, so a button destroyed in the meantime reads back as null.
  if (window) window->setProperty(ENTER_BUTTON, QVariant::fromValue(QPointer<QWidget>(button)));
}

QWidget* enter_button(const QWidget* window) {
  if (!window) return nullptr;
  QWidget* b = window->property(ENTER_BUTTON).value<QPointer<QWidget>>();
  return (b && b->isEnabled() && b->isVisible()) ? b : nullptr;
}

QWidget* widget_at(const QPoint& global) { return QApplication::widgetAt(global); }

bool contains_widget(const QWidget* control, const QWidget* w) {
  return control && w && (w == control || control->isAncestorOf(w));
}

bool pointer_inside(const QWidget* control, const QPoint& global) {
  return contains_widget(control, widget_at(global));
}

// ---- Frame ----

Frame::Options transparent_frame() {
  Frame::Options o;
  o.fg_color = transparent();
  o.corner_radius = 0;
  return o;
}

Frame::Frame(QWidget* parent, const Options& options) : QWidget(parent) {
  const FrameTheme t = theme_table().frame.value_or(FrameTheme{role("surface"), role("surface"), role("border"), 8, 0});
  fg_ = t.fg_color;
  border_ = t.border_color;
  border_width_ = t.border_width;
  radius_ = t.corner_radius;
  configure_frame(options);
  // The constructor's own pass is not counted.
  configure_count_ = 0;
  connect(&theme_notifier(), &ThemeNotifier::appearance_changed, this, [this] { update(); });
}

void Frame::configure_frame(const Options& o, bool require_redraw) {
  ++configure_count_;
  bool changed = false;
  if (o.fg_color && !(*o.fg_color == fg_)) {
    fg_ = *o.fg_color;
    changed = true;
  }
  // Runs even when the colour is unchanged: the constructor takes the theme's colour straight into
  // the field, and this is where it is first handed on.
  set_fill_color(this, fg_);
  if (o.border_color && !(*o.border_color == border_)) {
    border_ = *o.border_color;
    changed = true;
  }
  if (o.border_width && *o.border_width != border_width_) {
    border_width_ = *o.border_width;
    changed = true;
  }
  if (o.corner_radius && *o.corner_radius != radius_) {
    radius_ = *o.corner_radius;
    changed = true;
  }
  if (o.width) {
    width_ = *o.width;
    // The width is only a lower bound and the frame may grow wider, while the height is fixed.
    setMinimumWidth(width_);
    changed = true;
  }
  if (o.height) {
    height_ = *o.height;
    setFixedHeight(height_);
    changed = true;
  }
  if (o.width || o.height) updateGeometry();
  if (changed || require_redraw) update();
}

// A layout asking for 150 by 50 in a frame set to 200 by 32 gives 200 by 32: the width takes the
// larger value, the height the one set.
QSize Frame::sizeHint() const {
  QSize s = layout() ? layout()->sizeHint() : QSize(0, 0);
  if (width_ > 0) s.setWidth(std::max(s.width(), width_));
  if (height_ > 0) s.setHeight(height_);
  return s;
}

void Frame::paint_frame(QPainter& p) {
  const QRectF r = QRectF(rect());
  if (r.isEmpty()) return;
  p.setRenderHint(QPainter::Antialiasing);
  const auto fill = paint_color(this, fg_);
  const auto line = border_width_ > 0 ? paint_color(this, border_) : std::nullopt;
  const double bw = line ? border_width_ : 0.0;
  // The outline is centred on the box edge, so half its width is taken off each side to keep it
  // from being clipped.
  const QRectF box = r.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
  // Capped at half the shorter side, then reduced by half the border so the outer edge keeps the
  // radius. Radius 8 with border 1 gives 7.5; in a frame 10 high it gives 4.5.
  const double rad = std::max(0.0, std::min<double>(radius_, std::min(r.width(), r.height()) / 2) - bw / 2);
  p.setPen(line ? QPen(*line, bw) : Qt::NoPen);
  p.setBrush(fill ? QBrush(*fill) : Qt::NoBrush);
  if (!fill && !line) return;
  if (rad > 0) p.drawRoundedRect(box, rad, rad);
  else p.drawRect(box);
}

void Frame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint_frame(p);
}

namespace {
constexpr char LEAVING[] = "kelmarin_leaving";
}  // namespace

void mark_leaving(QWidget* widget) {
  if (widget) widget->setProperty(LEAVING, true);
}

// A mark on a widget counts for everything inside it, so the search climbs through the parents.
// Null and objects that are no widgets give false.
bool leaving(const QObject* object) {
  if (!object || !object->isWidgetType()) return false;
  for (auto* w = static_cast<const QWidget*>(object); w; w = w->parentWidget())
    if (w->property(LEAVING).toBool()) return true;
  return false;
}

}  // namespace kelmarin
