#include "ui/look/dropdown.h"

#include "ui/look/typography.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace kelmarin {

namespace {
constexpr int ARROW_W = 28;
constexpr int MENU_RADIUS = 3;
}  // namespace

OptionMenu::OptionMenu(QWidget* parent, const QStringList& values, Command command)
    : QWidget(parent), values_(values), current_(values.value(0)), command_(std::move(command)) {
  setFont(FONT(QStringLiteral("body")));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  set_fill_color(this, role("control"));
  connect(&theme_notifier(), &ThemeNotifier::appearance_changed, this, [this] { update(); });
}

void OptionMenu::set(const QString& value) {
  current_ = value;
  update();
}

void OptionMenu::set_values(const QStringList& values) {
  values_ = values;
  update();
}

void OptionMenu::set_state(const QString& state) { setEnabled(state != QLatin1String("disabled")); }

void OptionMenu::pick(const QString& value) {
  set(value);
  // A copy: the command may destroy this box, and with it command_.
  if (auto command = command_) command(value);
}

QRect OptionMenu::arrow_rect() const { return QRect(width() - ARROW_W, 0, ARROW_W, height()); }

QSize OptionMenu::sizeHint() const { return {140, 30}; }

void OptionMenu::open_list() {
  if (!isEnabled()) return;
  if (list_) list_->deleteLater();
  auto* m = new QMenu(this);
  m->setAttribute(Qt::WA_DeleteOnClose);
  m->setFont(FONT(QStringLiteral("body")));  // the list speaks the box's font
  m->setMinimumWidth(width());
  for (const QString& v : values_) {
    QAction* a = m->addAction(v);
    a->setCheckable(true);
    a->setChecked(v == current_);
    connect(a, &QAction::triggered, this, [this, v] { pick(v); });
  }
  list_ = m;
  m->popup(mapToGlobal(QPoint(0, height() + 2)));
}

void OptionMenu::mousePressEvent(QMouseEvent* event) { event->accept(); }

void OptionMenu::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open_list();
}

void OptionMenu::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
    open_list();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The wheel never changes the choice; it goes on to what lies around the box.
void OptionMenu::wheelEvent(QWheelEvent* event) { event->ignore(); }

void OptionMenu::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void OptionMenu::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void OptionMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeTable& t = theme_table();
  const bool dark = is_dark();
  auto colour = [&](const char* option, const char* fallback) {
    const QString c = t.color(QStringLiteral("optionmenu"), QString::fromLatin1(option), dark);
    return QColor(c.isEmpty() ? mode_color(BRAND(fallback)) : c);
  };
  const QColor fill = colour("fg_color", "control");
  const QColor arrow_fill = (hovered_ && isEnabled()) ? colour("button_hover_color", "control_hover")
                                                      : colour("button_color", "control");
  const QRectF r = QRectF(rect());
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(r, MENU_RADIUS, MENU_RADIUS);
  if (arrow_fill != fill) {
    // The arrow's button: the right end of the box, rounded on the outer side only.
    p.save();
    p.setClipRect(arrow_rect());
    p.setBrush(arrow_fill);
    p.drawRoundedRect(r, MENU_RADIUS, MENU_RADIUS);
    p.restore();
  }
  const QColor ink = isEnabled() ? colour("text_color", "text") : colour("text_color_disabled", "faint");
  p.setPen(ink);
  p.setFont(font());
  // The box keeps its width: a long choice is cut off, not widening it.
  const QRect text_area = rect().adjusted(10, 0, -ARROW_W, 0);
  p.drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(font()).elidedText(current_, Qt::ElideRight, text_area.width()));
  const Glyph g = glyph(QStringLiteral("chev_down"));
  if (g.family) {
    p.setFont(glyph_font(g, 10));
    p.drawText(arrow_rect(), Qt::AlignCenter, g.character);
  } else {
    // Without the icon font the fallback character is a speck; the chevron is drawn instead.
    const QPointF c = QRectF(arrow_rect()).center();
    p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF pts[] = {c + QPointF(-4.5, -2), c + QPointF(0, 2.5), c + QPointF(4.5, -2)};
    p.drawPolyline(pts, 3);
  }
  if (hasFocus()) {
    p.setPen(QPen(QColor(mode_color(BRAND("accent"))), 1));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(r.left() + MENU_RADIUS, r.bottom() - 0.5), QPointF(r.right() - MENU_RADIUS, r.bottom() - 0.5));
  }
}

Dropdown::Dropdown(QWidget* parent, const QStringList& values, OptionMenu::Command command, int width, int height)
    : Frame(parent) {
  Frame::Options o;
  o.fg_color = role("control");
  o.border_color = role("control_border");
  o.border_width = 1;
  o.corner_radius = 4;
  o.width = width;
  o.height = height;
  configure_frame(o);
  setFixedWidth(width);
  menu = new OptionMenu(this, values, std::move(command));
  menu->setGeometry(1, 1, width - 2, height - 2);
  setFocusProxy(menu);
}

void Dropdown::configure(const Config& c, bool require_redraw) {
  if (c.values) menu->set_values(*c.values);
  if (c.state) menu->set_state(*c.state);
  if (c.command) menu->set_command(*c.command);
  if (c.frame.any()) {
    configure_frame(c.frame, require_redraw);
    if (c.frame.width) setFixedWidth(*c.frame.width);
  }
}

void Dropdown::resizeEvent(QResizeEvent* event) {
  menu->setGeometry(rect().adjusted(1, 1, -1, -1));
  Frame::resizeEvent(event);
}

void Dropdown::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace kelmarin
