#include "ui/look/tooltip.h"

#include "ui/look/typography.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace kelmarin {

namespace {
constexpr int PAD_X = 9;
constexpr int PAD_Y = 6;
constexpr int OUTLINE = 1;
constexpr int RADIUS = 4;

// The tooltip whose window is up; there is never more than one in the application.
QPointer<Tooltip>& shown_tooltip() {
  static QPointer<Tooltip> t;
  return t;
}

QRect text_rect(const QFont& f, const QString& text) {
  return QFontMetrics(f).boundingRect(QRect(0, 0, TIP_WRAP, 100000), Qt::AlignLeft | Qt::TextWordWrap, text);
}
}  // namespace

TipWindow::TipWindow(QWidget* owner, const QString& text)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), text_(text) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);  // lets the corners be round
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setFont(tk_font(9));
  // Colours of the appearance in force now; a later tip takes the colours of its moment.
  outline_ = QColor(mode_color(BRAND("control_border")));
  fill_ = QColor(mode_color(BRAND("surface_alt")));
  ink_ = QColor(mode_color(BRAND("text")));
  resize(sizeHint());
}

QSize TipWindow::sizeHint() const {
  const QRect r = text_rect(font(), text_);
  return {r.width() + 2 * (PAD_X + OUTLINE), r.height() + 2 * (PAD_Y + OUTLINE)};
}

void TipWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(outline_, OUTLINE));
  p.setBrush(fill_);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), RADIUS, RADIUS);
  p.setPen(ink_);
  p.setFont(font());
  p.drawText(rect().adjusted(PAD_X + OUTLINE, PAD_Y + OUTLINE, -(PAD_X + OUTLINE), -(PAD_Y + OUTLINE)),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
}

Tooltip::Tooltip(QWidget* widget, Text text, int delay)
    : QObject(widget), widget_(widget), text_(std::move(text)), delay_(delay) {
  setObjectName(QStringLiteral("kelmarin_tooltip"));
  if (widget) widget->installEventFilter(this);
}

bool Tooltip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_) {
    switch (event->type()) {
      case QEvent::Enter: _enter(); break;
      case QEvent::Leave:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Hide: _hide(); break;
      default: break;
    }
  }
  return false;  // the widget's own handling goes on
}

void Tooltip::_enter() {
  _cancel();
  // The pointer entering a child leaves its parents without a leave event here; their
  // tips stand down, as they would on leaving.
  for (QWidget* w = widget_ ? widget_->parentWidget() : nullptr; w; w = w->parentWidget())
    for (Tooltip* t : tooltips_of(w)) t->_hide();
  job_ = after(this, delay_, [this] { _show(); });
}

void Tooltip::_cancel() { job_.cancel(); }

void Tooltip::_hide() {
  _cancel();
  if (tip_) {
    tip_->hide();
    tip_->deleteLater();
  }
  tip_ = nullptr;
}

QString Tooltip::text() const {
  return std::holds_alternative<QString>(text_) ? std::get<QString>(text_) : std::get<std::function<QString()>>(text_)();
}

void Tooltip::_show() {
  const QString text = this->text();
  if (text.isEmpty() || tip_) return;  // never a second window
  if (!widget_ || !widget_->isVisible()) return;
  const QPoint at = widget_->mapToGlobal(QPoint(0, 0)) + QPoint(8, widget_->height() + 6);
  // Placed where computed, even when it reaches beyond the screen's edge.
  if (Tooltip* other = shown_tooltip(); other && other != this) other->_hide();
  tip_ = new TipWindow(widget_, text);
  shown_tooltip() = this;
  tip_->move(at);
  tip_->show();
}

QList<Tooltip*> tooltips_of(const QWidget* widget) {
  QList<Tooltip*> out;
  if (!widget) return out;
  for (QObject* o : widget->children())
    if (auto* t = qobject_cast<Tooltip*>(o)) out.append(t);
  return out;
}

}  // namespace kelmarin
