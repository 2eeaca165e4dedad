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

OptionMenu::OptionMenu(QWidget* parent, const QStringList& values, const Command& command)
    : QWidget(parent), values_(values), current_(values.value(0)) {
  command_ = command.connect_to(this, &OptionMenu::activated);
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

void OptionMenu::set_command(const Command& command) {
  disconnect(command_);
  command_ = command.connect_to(this, &OptionMenu::activated);
}

void OptionMenu::pick(const QString& value) {
  set(value);
  emit activated(QString(value));  // a copy: a receiver may rebuild the list it came from
}

void OptionMenu::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void OptionMenu::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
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
  QAction* shown = nullptr;
  for (const QString& v : values_) {
    QAction* a = m->addAction(v);
    a->setCheckable(true);
    a->setChecked(v == current_);
    if (v == current_) shown = a;
    connect(a, &QAction::triggered, this, [this, v] { pick(v); });
  }
  list_ = m;
  m->popup(mapToGlobal(QPoint(0, height() + 2)));
  // The keys start from the choice on show, as in a Windows list: Enter keeps it and the
  // arrows move on from it.
  if (shown) m->setActiveAction(shown);
}

void OptionMenu::mousePressEvent(QMouseEvent* event) { event->accept(); }

void OptionMenu::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open_list();
}

void OptionMenu::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // In a dialog with a default button Enter is its button's, as in any Windows dialog: it
  // saved the settings nowhere but opened this list.
  if (enter && enter_button(window())) {
    event->ignore();
    return;
  }
  if (event->key() == Qt::Key_Space || enter || (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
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
  const OptionMenuTheme t = theme_table().optionmenu.value_or(
      OptionMenuTheme{role("control"), role("control"), role("control_hover"), role("text"), role("faint"), 4});
  const bool dark = is_dark();
  auto colour = [dark](const ThemeValue& v) { return QColor(color_of(v, dark)); };
  // One look with the stock drop-downs: the whole box takes the hover fill.
  const QColor fill = colour((hovered_ && isEnabled()) ? t.button_hover_color : t.fg_color);
  const QRectF r = QRectF(rect());
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(r, MENU_RADIUS, MENU_RADIUS);
  const QColor ink = colour(isEnabled() ? t.text_color : t.text_color_disabled);
  p.setPen(ink);
  p.setFont(font());
  // The box keeps its width: a long choice is cut off, not widening it.
  const QRect text_area = rect().adjusted(10, 0, -ARROW_W, 0);
  p.drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(font()).elidedText(current_, Qt::ElideRight, text_area.width()));
  const QPointF c = QRectF(arrow_rect()).center();
  paint_glyph(p, QRectF(c - QPointF(6, 6), QSizeF(12, 12)), QStringLiteral("chev_down"), ink);
  if (hasFocus()) paint_focus_ring(p, this, r, MENU_RADIUS + 1);
}

Dropdown::Dropdown(QWidget* parent, const QStringList& values, const OptionMenu::Command& command, int width,
                   int height)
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
  menu = new OptionMenu(this, values, command);
  connect(menu, &OptionMenu::activated, this, &Dropdown::activated);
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
