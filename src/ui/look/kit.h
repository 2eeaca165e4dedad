#pragma once
// Shared pieces of the widget kit: the timers of delays and fades (with a clock that tests
// can drive by hand), colours resolved for painting, and the rounded frame that the
// composite controls are built on.
#include "ui/look/theme.h"

#include <QColor>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

class QPainter;

namespace kelmarin {

// ---- Commands ----
// What a control does when it signals: a callable, optionally bound to the object it acts
// on. A control connects it to its own signal (clicked, activated, changed, closed), so it
// never outlives the control, and a bound one is dropped when its receiver is destroyed:
//   button(parent, text, {dialog, &QDialog::accept});
//   button(parent, text, {this, [this] { copy(); }});
//   button(parent, text, [] { ... });   // unbound: lives as long as the button
template <class... Args>
class Bound {
 public:
  using Fn = std::function<void(Args...)>;
  Bound() = default;
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, Bound> && std::is_invocable_v<F&, Args...>) Bound(F fn)
      : fn_(std::move(fn)) {}  // NOLINT: a plain callable converts implicitly
  template <class R, class F>
  requires(std::derived_from<R, QObject>&& std::is_invocable_v<F&, Args...>) Bound(R* receiver, F fn)
      : receiver_(receiver), bound_(true), fn_(std::move(fn)) {}
  template <class R, class M>
  requires(std::derived_from<R, QObject>&& std::is_member_function_pointer_v<M>) Bound(R* receiver, M slot)
      : receiver_(receiver), bound_(true), fn_([receiver, slot](Args... a) { (receiver->*slot)(a...); }) {}

  explicit operator bool() const { return bool(fn_) && (!bound_ || receiver_); }
  QObject* receiver() const { return receiver_; }

  // Connects to `signal` of `sender`; the connection ends with the sender, and with the
  // receiver when the command is bound. An empty command connects nothing.
  template <class S, class Signal>
  QMetaObject::Connection connect_to(S* sender, Signal signal) const {
    if (!fn_ || (bound_ && !receiver_)) return {};
    return QObject::connect(sender, signal, bound_ ? receiver_.data() : sender, fn_);
  }

 private:
  QPointer<QObject> receiver_;
  bool bound_ = false;
  Fn fn_;
};
using Command = Bound<>;
using TextCommand = Bound<const QString&>;

// ---- Timers ----
// A call scheduled after a delay on behalf of `owner`. It runs at most once, never after
// `owner` has been destroyed, and not once cancelled.
class Pending {
 public:
  Pending() = default;
  void cancel();
  bool active() const;
  explicit operator bool() const { return active(); }

  struct State;
  explicit Pending(std::shared_ptr<State> s) : state_(std::move(s)) {}

 private:
  std::shared_ptr<State> state_;
};

Pending after(QObject* owner, int ms, std::function<void()> fn);

// The kit's clock: real timers by default; in manual mode calls wait until
// advance_clock_for_testing moves the clock past their time (in order of their times).
void set_manual_clock_for_testing(bool manual);
void advance_clock_for_testing(int ms);
bool manual_clock();
// The kit clock's time in milliseconds (monotonic; the manual clock's in manual mode); only
// differences mean anything.
qint64 clock_ms();

// ---- Widgets on their way out ----
// A window that builds its content anew hides the old widgets and deletes them once the
// events in hand are done; until then event filters leave them alone.
void mark_leaving(QWidget* widget);
// True when `object` is a widget marked so, or lies inside one.
bool leaving(const QObject* object);

// ---- Colours ----
// The names of the palette's roles; role() takes only these, checked while compiling.
inline constexpr std::array<std::string_view, 26> ROLE_NAMES = {
    "accent", "accent_hover",   "accent_pressed", "accent_text",     "accent_fg",
    "bg",     "surface",        "surface_alt",    "control",         "control_hover",
    "input",  "subtle_hover",   "subtle_pressed", "control_pressed", "success",
    "border", "control_border", "check_border",   "select",          "text",
    "muted",  "faint",          "danger",         "danger_hover",    "fav",
    "info_bg"};
struct RoleName {
  std::string_view name;
  consteval RoleName(const char* s) : name(s) {  // NOLINT: a literal converts implicitly
    bool known = false;
    for (std::string_view r : ROLE_NAMES) known = known || r == name;
    if (!known) throw "not a role of the palette";  // stops the compilation
  }
};

QString transparent();
bool is_transparent(const ThemeValue& v);
// The colour to paint for `v` behind/inside `w`; nullopt for "transparent" or a value that
// is no colour (nothing is painted then).
std::optional<QColor> paint_color(const QWidget* w, const ThemeValue& v);
// A role of the palette as a theme value.
ThemeValue role(RoleName name);

// The keyboard focus of Windows 11 on a control the kit paints: a 2-pixel ring in the text
// colour just inside `r`, following its corner radius.
void paint_focus_ring(QPainter& p, const QWidget* w, const QRectF& r, int radius);

// The button a window presses on Enter, as a dialog names it; none when it names none or
// the button cannot be pressed now.
void set_enter_button(QWidget* window, QWidget* button);
QWidget* enter_button(const QWidget* window);

// The widget under a screen position and the "is it this control or a part of it" test of
// the effects; both safe with no widget there.
QWidget* widget_at(const QPoint& global);
bool contains_widget(const QWidget* control, const QWidget* w);
bool pointer_inside(const QWidget* control, const QPoint& global);

// ---- Frame ----
// A rounded rectangle with a fill, a border and a corner radius, the base of the composite
// controls. Its fill is recorded for the controls inside it that show "transparent".
class Frame : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::optional<ThemeValue> fg_color;
    std::optional<ThemeValue> border_color;
    std::optional<int> border_width;
    std::optional<int> corner_radius;
    std::optional<int> width;
    std::optional<int> height;
    bool any() const { return fg_color || border_color || border_width || corner_radius || width || height; }
  };

  explicit Frame(QWidget* parent = nullptr, const Options& options = {});

  // Applies the given options; `require_redraw` repaints even when nothing changed.
  void configure_frame(const Options& options, bool require_redraw = false);

  const ThemeValue& fg_color() const { return fg_; }
  const ThemeValue& border_color() const { return border_; }
  int border_width() const { return border_width_; }
  int corner_radius() const { return radius_; }
  // Number of configurations that reached the frame (for tests of option routing).
  int configure_count() const { return configure_count_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void paint_frame(QPainter& p);

 private:
  ThemeValue fg_;
  ThemeValue border_;
  int border_width_ = 0;
  int radius_ = 0;
  int width_ = 0;
  int height_ = 0;
  int configure_count_ = 0;
};

// A frame that only groups and places what is in it: no fill of its own, square corners.
Frame::Options transparent_frame();

}  // namespace kelmarin
