#include "ui/dialogs/dialog.h"

#include "app/texts.h"
#include "ui/look/chrome.h"
#include "ui/look/labels.h"
#include "ui/look/scroll_area.h"
#include "ui/look/typography.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace kelmarin {

namespace {

// Division rounding towards minus infinity, so that a dialog wider than its master starts
// left of the master's edge by the same amount on either side.
int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

std::optional<QSize> parse_size(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d+)\\s*x\\s*(\\d+)\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return QSize(m.captured(1).toInt(), m.captured(2).toInt());
}

QMargins frame_margins(const QWidget* w) {
  if (!w || !w->isWindow() || !w->isVisible()) return {};
  const QRect f = w->frameGeometry(), g = w->geometry();
  return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// Hidden and disabled controls keep their place too: Tab passes them over while they are
// so, and a group shown or a button enabled later must not fall out of the order.
bool takes_tab(const QWidget* w, const QWidget* window) {
  return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->window() == window;
}

}  // namespace

QPoint fit_position(const QSize& size, const QRect& master_client, const QRect& screen, const QMargins& frame) {
  int x = master_client.x() + floor_div(master_client.width() - size.width(), 2);
  int y = master_client.y() + floor_div(master_client.height() - size.height(), 3);
  if (screen.isValid()) {
    const int full_w = size.width() + frame.left() + frame.right();
    const int full_h = size.height() + frame.top() + frame.bottom();
    // Right and bottom first: a dialog larger than the screen keeps its title bar reachable.
    x = std::max(screen.left(), std::min(x, screen.left() + screen.width() - full_w));
    y = std::max(screen.top(), std::min(y, screen.top() + screen.height() - full_h));
  }
  return {x, y};
}

int footer_button_width(const QString& text, int width) {
  if (width != 0) return width;
  return std::max(96, 8 * static_cast<int>(text.size()) + 14);
}

void bring_front(QWidget* win) {
  if (!win) return;
  QWidget* top = win->window();
  top->raise();
  top->activateWindow();
  if (!top->focusWidget()) top->setFocus(Qt::ActiveWindowFocusReason);
  // The focus the dialog opens with was put there by the program: without the keyboard's
  // cue a check box or a list holding it showed no focus until a first Tab.
  top->setAttribute(Qt::WA_KeyboardFocusChange);
  if (QWidget* focus = top->focusWidget()) focus->update();
}

Dialog::Dialog(QWidget* master, const QString& title, const Options& options)
    : QDialog(master), master_(master), modal_(options.modal) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  setAccessibleName(title);
  Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (!modal_) {
    // Above SAP GUI's windows, and opening it leaves the focus where the user types.
    flags |= Qt::WindowStaysOnTopHint;
    setAttribute(Qt::WA_ShowWithoutActivating);
  }
  setWindowFlags(flags);
  setModal(false);  // the modality is set when it opens, before it shows
  set_fill_color(this, role("surface"));

  const auto size = parse_size(options.size);
  natural_ = !size;

  auto* root = new QGridLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->setColumnStretch(0, 1);
  root->setRowStretch(0, 1);

  const Frame::Options plain{.fg_color = role("surface"), .corner_radius = 0};
  if (options.scroll) {
    auto* holder = new Frame(this, plain);
    auto* hl = new QGridLayout(holder);
    hl->setContentsMargins(0, 0, 4, 0);
    hl->setSpacing(0);
    scroll_area = new ScrollArea(holder);
    hl->addWidget(scroll_area, 0, 0);
    hl->setRowStretch(0, 1);
    hl->setColumnStretch(0, 1);
    body = scroll_area->inner;
    root->addWidget(holder, 0, 0);
  } else {
    body = new Frame(this, plain);
    root->addWidget(body, 0, 0);
  }
  body_grid = new QGridLayout(body);
  body_grid->setContentsMargins(0, 0, 0, 0);
  body_grid->setSpacing(0);
  body_grid->setColumnStretch(0, 1);

  footer = new Frame(this, plain);
  auto* fl = new QGridLayout(footer);
  fl->setContentsMargins(0, 0, 0, 0);
  fl->setSpacing(0);
  fl->setColumnStretch(0, 1);
  footer_left = new QWidget(footer);
  footer_btns = new QWidget(footer);
  left_row_ = new QHBoxLayout(footer_left);
  right_row_ = new QHBoxLayout(footer_btns);
  // Every button keeps 8 px free at its right, the last one included.
  left_row_->setContentsMargins(PAD, 4, 8, 20);
  right_row_->setContentsMargins(PAD, 4, 16 + 8, 20);
  for (QHBoxLayout* row : {left_row_, right_row_}) row->setSpacing(8);
  fl->addWidget(footer_left, 0, 0, Qt::AlignLeft);
  fl->addWidget(footer_btns, 0, 1, Qt::AlignRight);
  root->addWidget(footer, 2, 0);

  if (!options.heading.isEmpty()) {
    auto* h = new Label(body, options.heading, FONT(QStringLiteral("subtitle")), {.justify = Qt::AlignLeft});
    h->setObjectName(QStringLiteral("heading"));
    place(h, 0, 0, QMargins(PAD, PAD - 2, PAD, 0), 4);
    _row = 1;
    if (!options.subheading.isEmpty()) {
      auto* s = caption(body, options.subheading, {.wraplength = 560});
      s->setObjectName(QStringLiteral("subheading"));
      place(s, 1, 0, QMargins(PAD, 4, PAD, 0), 4);
      _row = 2;
    }
  }

  if (size) {
    if (options.resizable) resize(*size);
    else setFixedSize(*size);
  } else if (!options.resizable) {
    root->setSizeConstraint(QLayout::SetFixedSize);  // follows its content, as the user cannot size it
  }
  set_window_icon(this);
}

Dialog::~Dialog() = default;

PushButton* Dialog::add_button(const QString& text, std::function<void()> command, bool primary, int width, bool left) {
  QWidget* group = left ? footer_left : footer_btns;
  auto* b = button(group, text, std::move(command), primary ? ButtonKind::Accent : ButtonKind::Standard,
                   footer_button_width(text, width), 32);
  (left ? left_row_ : right_row_)->addWidget(b);
  tabs_ordered_ = false;
  return b;
}

void Dialog::set_default_button(PushButton* b) {
  default_button_ = b;
  set_enter_button(this, b);
}

void Dialog::add_primary_and_cancel(const QString& key, std::function<void()> command) {
  PushButton* go = add_button(T(key), std::move(command), true);
  go->setObjectName(key);
  set_default_button(go);
  PushButton* cancel = add_button(T(QStringLiteral("btn_cancel")), [this] { destroy_window(); });
  cancel->setObjectName(QStringLiteral("btn_cancel"));
}

void Dialog::place(QWidget* w, int row, int column, const QMargins& pad, int column_span, Qt::Alignment align) {
  auto* holder = new QWidget(body);
  holder->setSizePolicy(w->sizePolicy());
  auto* l = new QVBoxLayout(holder);
  l->setContentsMargins(pad);
  l->setSpacing(0);
  l->addWidget(w);
  body_grid->addWidget(holder, row, column, 1, column_span, align);
}

void Dialog::open() {
  if (opened_) {
    show();
    bring_front(this);
    return;
  }
  opened_ = true;
  if (modal_) setWindowModality(Qt::ApplicationModal);
  if (natural_) {
    _fit();
    fitted_ = size();
  }
  show();
  // Content that a subclass adds right after opening is measured once more.
  if (natural_)
    after(this, 60, [this] {
      if (sizeHint() != fitted_) _fit();
    });
  after(this, 150, [this] {
    if (modal_) bring_front(this);
    else _float();
  });
  after(this, 250, [this] { _repaint(); });
}

void Dialog::_fit() {
  if (layout()) layout()->activate();
  adjustSize();
  const QSize s = size();
  QWidget* m = master_ ? master_->window() : nullptr;
  QScreen* screen = m ? m->screen() : this->screen();
  const QRect master_client = m ? QRect(m->mapToGlobal(QPoint(0, 0)), m->size())
                                : (screen ? screen->availableGeometry() : QRect(QPoint(0, 0), s));
  QMargins frame = frame_margins(this);
  if (frame.isNull()) frame = frame_margins(m);
  move(fit_position(s, master_client, screen ? screen->availableGeometry() : QRect(), frame));
}

void Dialog::_repaint() {
  const Frame::Options surface{.fg_color = role("surface")};
  if (!scroll_area)
    if (auto* f = qobject_cast<Frame*>(body)) f->configure_frame(surface, true);
  footer->configure_frame(surface, true);
}

void Dialog::_float() { raise(); }

void Dialog::on_escape() { destroy_window(); }
void Dialog::on_close_box() { destroy_window(); }

void Dialog::destroy_window() {
  closing_ = true;
  if (!in_close_event_) close();
}

void Dialog::reject() { destroy_window(); }

void Dialog::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    in_close_event_ = true;
    on_close_box();
    in_close_event_ = false;
  }
  if (closing_) event->accept();
  else event->ignore();
}

void Dialog::keyPressEvent(QKeyEvent* event) {
  const auto mods = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
    on_escape();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
    auto* focused = qobject_cast<PushButton*>(focusWidget());
    if (focused && focused->isEnabled() && isAncestorOf(focused)) {
      focused->click();
      return;
    }
    if (default_button_ && default_button_->isEnabled() && default_button_->isVisible()) {
      default_button_->click();
      return;
    }
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void Dialog::showEvent(QShowEvent* event) {
  if (!tabs_ordered_) {
    order_tabs();
    keep_rows_at_top();
  }
  QDialog::showEvent(event);
}

void Dialog::keep_rows_at_top() {
  // A grid spreads spare height over rows that asked for none; a body whose rows have no
  // weight keeps them together at the top, the spare height below the last one.
  if (scroll_area) return;
  for (int r = 0; r < body_grid->rowCount(); ++r)
    if (body_grid->rowStretch(r) > 0) return;
  body_grid->setRowStretch(body_grid->rowCount(), 1);
}

void Dialog::order_tabs() {
  tabs_ordered_ = true;
  std::vector<QWidget*> chain;
  // The content in the order it was built, then the footer's left and right groups.
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
    if (body->isAncestorOf(w) && takes_tab(w, this)) chain.push_back(w);
  for (QHBoxLayout* row : {left_row_, right_row_})
    for (int i = 0; i < row->count(); ++i)
      if (QWidget* w = row->itemAt(i)->widget(); w && takes_tab(w, this)) chain.push_back(w);
  for (size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void Dialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (const auto c = paint_color(this, role("surface"))) p.fillRect(rect(), *c);
}

void Dialog::open_and_wait() {
  QEventLoop loop;
  connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
  open();
  loop.exec(QEventLoop::DialogExec);
}

}  // namespace kelmarin
