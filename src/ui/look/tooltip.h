#pragma once
// Tooltips: a small frameless window just below a widget after the pointer has rested on
// it, closed when the pointer leaves or a button is pressed on it. The text may be asked
// for anew each time, so tips follow a change of the UI language.
#include "app/texts.h"
#include "ui/look/kit.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <variant>

namespace kelmarin {

inline constexpr int TIP_DELAY_MS = 600;
inline constexpr int TIP_WRAP = 320;

// The tip window itself: a 1-pixel outline in the control border colour around the text.
class TipWindow : public QWidget {
  Q_OBJECT
 public:
  TipWindow(QWidget* owner, const QString& text);
  QString text() const { return text_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor outline_, fill_, ink_;
};

// An attachment to a widget (a child object of it, living as long as it does).
class Tooltip : public QObject {
  Q_OBJECT
 public:
  using Text = std::variant<QString, std::function<QString()>>;
  Tooltip(QWidget* widget, Text text, int delay = TIP_DELAY_MS);

  QWidget* widget() const { return widget_; }
  int delay() const { return delay_; }
  // The tip window while it is shown.
  TipWindow* window() const { return tip_; }
  bool pending() const { return job_.active(); }
  // The text the tip would show now.
  QString text() const;

  // The handlers of entering, leaving and pressing; controls that split themselves into
  // zones call them directly.
  void _enter();
  void _hide();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _cancel();
  void _show();

  QPointer<QWidget> widget_;
  Text text_;
  int delay_;
  QPointer<TipWindow> tip_;
  Pending job_;
};

// Attaches a tooltip whose text is the UI text `key` (placeholders filled from `values`),
// looked up each time the tip shows; returns `widget`.
template <class W>
W* tip(W* widget, const QString& key, const TextValues& values = {}) {
  new Tooltip(widget, std::function<QString()>([key, values] { return values.empty() ? T(key) : T(key, values); }));
  return widget;
}

// The tooltips attached to a widget, in order of attachment.
QList<Tooltip*> tooltips_of(const QWidget* widget);

}  // namespace kelmarin
