/*
 * Builds a menu window from a list of entries, shows it at once and deletes it after it closes. A
 * chosen row, by click or by key, goes through _run(), which closes the menu before it schedules
 * the command. Focus changes and a repeated look at the mouse buttons lead to close_menu() as
 * well, and closed_ makes timer steps that arrive late do nothing. The keyboard focus belongs to
 * the menu window, not to its rows, so the marked row is tracked in highlighted_ by both the keys
 * and the pointer.
 */
#include "ui/dialogs/popup_menu.h"

#include "platform/mouse.h"
#include "ui/look/labels.h"
#include "ui/look/typography.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace kelmarin {

// The blanks keep labels aligned: an unchecked row gets 6 in place of the mark and its gap, and a
// swatch row gets 8 to clear the square. A swatch row shows its mark behind the label, and only
// when it is on.
QString popup_row_text(const PopupItem& item) {
  const bool on = item.checked.value_or(false);
  if (!item.swatch.isEmpty())
    return QString(8, QLatin1Char(' ')) + item.label + (on ? QStringLiteral("   ✓") : QString());
  if (!item.checked) return item.label;
  return (on ? QStringLiteral("✓   ") : QString(6, QLatin1Char(' '))) + item.label;
}

// On a screen from 0 with width 1920, a menu 240 wide asked for at x = 1800 goes to min(1800,
// 1676) = 1676. The outer max is applied last, so a menu larger than the screen keeps its top-left
// corner visible. Left plus width is used because QRect::right() is one pixel less.
QPoint popup_position(const QPoint& requested, const QSize& size, const QRect& screen) {
  const int x = std::max(screen.left(), std::min(requested.x(), screen.left() + screen.width() - size.width() - 4));
  const int y = std::max(screen.top(), std::min(requested.y(), screen.top() + screen.height() - size.height() - 4));
  return {x, y};
}

QRect popup_screen_area(const QPoint& requested, const QWidget* fallback) {
  QScreen* s = QGuiApplication::screenAt(requested);
  if (!s && fallback) s = fallback->screen();
  if (!s) s = QGuiApplication::primaryScreen();
  // With no screen at all the area is so large that it hardly limits the position.
  return s ? s->availableGeometry() : QRect(QPoint(0, 0), QSize(1 << 20, 1 << 20));
}

// ---- Screen readers ----

namespace {

class PopupRowAccessible final : public QAccessibleWidget {
 public:
  explicit PopupRowAccessible(PopupRow* row) : QAccessibleWidget(row, QAccessible::MenuItem) {}
  PopupRow* row() const { return static_cast<PopupRow*>(widget()); }
  QString text(QAccessible::Text t) const override {
    // The plain label is reported, since the button's own text also carries the padding blanks and
    // the check mark.
    if (t == QAccessible::Name) return row()->label();
    if (t == QAccessible::Accelerator) return row()->accel();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // A row without a check column is not reported as checkable, which differs from one that is
    // checkable but off.
    if (const auto c = row()->checked()) {
      s.checkable = true;
      s.checked = *c;
    }
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && row()->isEnabled()) row()->click();
  }
};

// Qt passes the class name with its namespace, so these strings must follow any renaming of the
// classes. Returning nullptr leaves other classes to the other factories.
QAccessibleInterface* popup_accessible(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("kelmarin::PopupRow")) return new PopupRowAccessible(static_cast<PopupRow*>(object));
  if (class_name == QLatin1String("kelmarin::PopupMenu"))
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PopupMenu);
  return nullptr;
}

void install_accessibility() {
  // The static initialiser runs once per process, however many rows and menus call this.
  static const bool installed = [] {
    QAccessible::installFactory(popup_accessible);
    return true;
  }();
  (void)installed;
}

ButtonStyle row_style() {
  return SUBTLE_BTN().merged({.text_color_disabled = role("faint"), .corner_radius = 4, .anchor = Anchor::West});
}

}  // namespace

// ---- Rows ----

PopupRow::PopupRow(QWidget* parent, const PopupItem& item, int min_width)
    : PushButton(parent, popup_row_text(item), {}, row_style(), min_width, 32),
      checked_(item.checked),
      label_(item.label),
      accel_text_(item.accel) {
  install_accessibility();
  setFont(FONT(QStringLiteral("body")));
  setFocusPolicy(Qt::NoFocus);  // the menu window keeps the focus and marks rows itself
  setEnabled(item.enabled);
  button_fx(this, ButtonKind::Subtle);
  if (!item.swatch.isEmpty()) {
    // A transparent square would be invisible, so it alone gets a border.
    const bool clear = item.swatch == QLatin1String("transparent");
    Frame::Options o{.fg_color = ThemeValue(clear ? transparent() : item.swatch), .corner_radius = 3};
    if (clear) {
      o.border_width = 1;
      o.border_color = role("control_border");
    }
    auto* sw = new Frame(this, o);
    sw->setFixedSize(12, 12);
    swatch_ = sw;
  }
  if (!item.accel.isEmpty()) accel_ = caption(this, item.accel);
  // Pointer and presses on the square and the key text belong to the row.
  for (QWidget* part : {swatch_, accel_})
    if (part) part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The square and the key text are in no layout and are placed again at each resize. In a row 32
// high the 12 px square sits at y = 10 and spans x = 14 to 26, inside the room left by the leading
// blanks of the text.
void PopupRow::resizeEvent(QResizeEvent* event) {
  PushButton::resizeEvent(event);
  if (swatch_) swatch_->move(14, (height() - swatch_->height()) / 2);
  if (accel_) {
    accel_->resize(accel_->sizeHint());
    accel_->move(width() - 12 - accel_->width(), (height() - accel_->height()) / 2);
  }
}

// ---- Menu ----

PopupMenu::PopupMenu(QWidget* master, const std::vector<PopupEntry>& items, const QPoint& pos, int min_width)
    : QWidget(master, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), master_(master) {
  install_accessibility();
  setFocusPolicy(Qt::StrongFocus);
  set_fill_color(this, role("control_border"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 1);  // the window's colour shows as the border
  outer->setSpacing(0);
  auto* body = new Frame(this, {.fg_color = role("surface"), .corner_radius = 0});
  outer->addWidget(body);
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(0, 4, 0, 4);
  list->setSpacing(0);
  list->setSizeConstraint(QLayout::SetMinimumSize);

  auto padded = [list](QWidget* w, const QMargins& m) {
    auto* h = new QHBoxLayout;
    h->setContentsMargins(m);
    h->setSpacing(0);
    h->addWidget(w);
    list->addLayout(h);
  };
  for (const PopupEntry& entry : items) {
    if (!entry) {
      auto* line = new Frame(body, {.fg_color = role("border"), .corner_radius = 0});
      line->setFixedHeight(1);
      line->setObjectName(QStringLiteral("separator"));
      padded(line, QMargins(0, 4, 0, 4));
    } else if (entry->header) {
      auto* h = caption(body, *entry->header);
      h->setObjectName(QStringLiteral("header"));
      padded(h, QMargins(16, 6, 16, 2));
    } else {
      auto* row = new PopupRow(body, *entry, min_width);
      // Taken before the push, so it is the row's place in both rows_ and commands_, which must
      // grow together. Separators and headers use up no index: in A, separator, B the row B has
      // index 1.
      const int index = static_cast<int>(rows_.size());
      row->set_command([this, index] { _run(commands_[static_cast<size_t>(index)]); });
      row->installEventFilter(this);
      rows_.push_back(row);
      commands_.push_back(entry->command);
      padded(row, QMargins(4, 0, 4, 0));
    }
  }

  // The position depends on the final size, so the layout is settled before the move, and both
  // come before show().
  adjustSize();
  move(popup_position(pos, size(), popup_screen_area(pos, master)));
  show();
  raise();

  // Only a move from inside to outside counts, and a null `now` (the program lost the focus) is
  // outside too. The check is delayed so that a focus that comes straight back does not close the
  // menu.
  focus_watch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (!closed_ && contains(old) && !contains(now)) after(this, FOCUS_CHECK_MS, [this] { _check_focus(); });
  });
  after(this, FOCUS_MS, [this] { _take_focus(); });
  mouse_prev_ = true;
  after(this, POLL_START_MS, [this] { _poll_mouse(); });
}

// The focus leaves the menu's widgets while the widget part of it tears down; by then the
// menu part is gone.
PopupMenu::~PopupMenu() { disconnect(focus_watch_); }

bool PopupMenu::contains(const QWidget* w) const { return w && (w == this || isAncestorOf(w)); }

void PopupMenu::close_menu() {
  if (closed_) return;
  // Set before the signal and hide(), because either can lead back into this method; the second
  // call then returns at once.
  closed_ = true;
  emit closed(kind);
  hide();
  deleteLater();
}

void PopupMenu::discard() {
  // Marking it closed also silences the timers still pending and a later close_menu(), so closed()
  // is not emitted.
  closed_ = true;
  hide();
  deleteLater();
}

// `command` refers to an element of commands_, which dies with the menu, hence the copy. If the
// master is gone, the command is dropped.
void PopupMenu::_run(const std::function<void()>& command) {
  QPointer<QWidget> master = master_;
  auto run = command;  // the menu and its copy of the command go before it runs
  close_menu();
  // The menu is gone when the command runs, so a command that opens a dialog or another
  // menu finds none open.
  if (run && master) after(master, COMMAND_MS, run);
}

void PopupMenu::_take_focus() {
  // Once the program has lost the focus the system would not hand it back; the menu is
  // closed for that anyway.
  if (closed_ || !QApplication::activeWindow()) return;
  activateWindow();
  setFocus(Qt::PopupFocusReason);
}

void PopupMenu::_check_focus() {
  if (closed_) return;
  // Reads the focus afresh, so the menu stays if the focus has returned to it in the meantime.
  if (!contains(QApplication::focusWidget())) close_menu();
}

void PopupMenu::_poll_mouse() {
  if (closed_) return;
  const auto down = platform::mouse_buttons_down();
  if (!down) return;  // the system cannot tell: the other closing rules remain
  // Only the change from up to down counts. The press that opened the menu is seen as held, its
  // release sets mouse_prev_ to false, and the next press is the first to be tested. Over another
  // program's window widgetAt gives null, which counts as outside.
  if (*down && !mouse_prev_) {
    if (!contains(QApplication::widgetAt(QCursor::pos()))) {
      close_menu();
      return;
    }
  }
  mouse_prev_ = *down;
  // Each step schedules the next one, so any return above ends the polling.
  after(this, POLL_MS, [this] { _poll_mouse(); });
}

PopupRow* PopupMenu::highlighted() const {
  return highlighted_ >= 0 ? rows_[static_cast<size_t>(highlighted_)] : nullptr;
}

void PopupMenu::highlight(int index) {
  if (index == highlighted_) return;
  if (PopupRow* old = highlighted()) {
    // A row still under the pointer keeps its hover colour when the mark moves away.
    if (ButtonFx* fx = fx_of(old); fx && !pointer_inside(old, QCursor::pos())) fx->animate(old->look().fg_color);
  }
  highlighted_ = index;
  if (PopupRow* row = highlighted()) {
    if (ButtonFx* fx = fx_of(row)) fx->animate(row->look().hover_color);
    // The real focus stays on the menu window, so screen readers have to be told which row is
    // marked.
    QAccessibleEvent ev(row, QAccessible::Focus);
    QAccessible::updateAccessibility(&ev);
  }
}

// The next enabled row from `from` in direction `step`, wrapping round; nothing when no
// row can be chosen.
void PopupMenu::seek(int from, int step) {
  const int n = static_cast<int>(rows_.size());
  int i = from;
  for (int tries = 0; tries < n; ++tries) {
    // In C++ -1 % 5 is -1, so n is added before the second modulo: from 0 upwards with 5 rows
    // gives 4. The loop makes at most n tries, so it ends when all rows are disabled and never
    // divides by zero in an empty menu.
    i = ((i + step) % n + n) % n;
    if (rows_[static_cast<size_t>(i)]->isEnabled()) {
      highlight(i);
      return;
    }
  }
}

void PopupMenu::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape: close_menu(); return;
    // With nothing marked, Down starts from -1 and so tries row 0 first, while Up starts from 0
    // and wraps to the last row.
    case Qt::Key_Down: seek(highlighted_ < 0 ? -1 : highlighted_, 1); return;
    case Qt::Key_Up: seek(highlighted_ < 0 ? 0 : highlighted_, -1); return;
    case Qt::Key_Home: seek(-1, 1); return;
    case Qt::Key_End: seek(0, -1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (PopupRow* row = highlighted(); row && row->isEnabled()) row->click();
      return;
    default: event->accept(); return;  // letters and Tab do nothing here
  }
}

bool PopupMenu::eventFilter(QObject* watched, QEvent* event) {
  // The pointer moves the mark as it does in the system's menus, so one row stays marked.
  const auto it = std::find(rows_.begin(), rows_.end(), watched);
  if (it != rows_.end()) {
    const int index = static_cast<int>(it - rows_.begin());
    // A disabled row does not take the mark, so the previous one stays marked.
    if (event->type() == QEvent::Enter && (*it)->isEnabled() && index != highlighted_) {
      if (PopupRow* old = highlighted())
        if (ButtonFx* fx = fx_of(old)) fx->animate(old->look().fg_color);
      highlighted_ = index;  // the row's own effect shows the hover
    } else if (event->type() == QEvent::Leave && index == highlighted_) {
      highlighted_ = -1;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PopupMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (const auto c = paint_color(this, role("control_border"))) p.fillRect(rect(), *c);
}

}  // namespace kelmarin
