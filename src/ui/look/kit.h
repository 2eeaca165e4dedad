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

#include <functional>
#include <memory>
#include <optional>

namespace kelmarin {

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

// ---- Colours ----
using Style = QMap<QString, ThemeValue>;

QString transparent();
bool is_transparent(const ThemeValue& v);
// The colour to paint for `v` behind/inside `w`; nullopt for "transparent" or a value that
// is no colour (nothing is painted then).
std::optional<QColor> paint_color(const QWidget* w, const ThemeValue& v);
// A role of the palette as a theme value.
ThemeValue role(const char* name);
// The value of `option`: from `style` when it has it, else the theme table's entry of `kind`.
std::optional<ThemeValue> style_value(const Style& style, const QString& kind, const QString& option);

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

}  // namespace kelmarin
