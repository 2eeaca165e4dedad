/*
 * Walks the user through parts of the main window with a card of text and a frame around the part
 * in question. start() loads the steps, and show() measures a step's widgets, fills the card,
 * draws the frame and places the card; next() and back() go through show() again. Meanwhile tick()
 * calls align() every half second, so card and frame follow a target that moves. Positions are in
 * screen coordinates throughout, because card and strips are windows of their own. run_ changes at
 * each start and close, which ends the follow-up of an earlier run.
 */
#include "ui/main/quick_tour.h"

#include "app/constants.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "ui/look/buttons.h"
#include "ui/look/command_button.h"
#include "ui/look/tab_strip.h"
#include "ui/look/kit.h"
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "ui/look/typography.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/details_panel.h"
#include "ui/main/window_services.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace kelmarin {

namespace {

constexpr int kMargin = 12;  // card to the client area's edges
constexpr int kGap = 12;     // card to its target
constexpr int kPad = 4;      // frame around the target
constexpr int kThick = 2;    // frame strips
constexpr int kFollowMs = 500;

// A button of the card at least `width` wide, and wide enough for its text in any language.
void fit_button(PushButton* b, int width) {
  // The 24 px are room beside the text: a 70 px text needs 94 px, so a minimum of 80 gives way.
  b->setFixedWidth(std::max(width, QFontMetrics(b->font()).horizontalAdvance(b->text()) + 24));
}

// Rounds down where C++ division cuts towards zero: -5 / 3 gives -2, not -1. A card taller than
// its target makes such a negative height.
int floor_div(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Lays out what is waiting to be laid out, without running timers or the queue.
void settle_layout(QWidget* window) {
  if (!window) return;
  if (QLayout* l = window->layout()) l->activate();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

}  // namespace

// Takes the first candidate that keeps kMargin to all edges of `area`. For an area of 1000 x 700
// at 0,0, a target of 200 x 40 at 100,100 and a card of 330 x 160, "below" gives 100,152 and fits,
// since 100 + 330 <= 988 and 152 + 160 <= 688.
QPoint place_tour_card(const QSize& card, const QRect& area, const QRect& target) {
  const int cw = card.width(), ch = card.height();
  const int ax = area.x(), ay = area.y(), aw = area.width(), ah = area.height();
  const int tx = target.x(), ty = target.y(), tw = target.width(), th = target.height();
  // Left edges line up unless the card would pass the area's right margin; then right edges do.
  const int left_x = tx + cw <= ax + aw - kMargin ? tx : tx + tw - cw;
  const int side_y = ty + std::min(16, floor_div(th, 4));
  struct Candidate {
    const char* name;
    int x, y;
  };
  const Candidate below{"below", left_x, ty + th + kGap};
  const Candidate above{"above", left_x, ty - kGap - ch};
  const Candidate right{"right", tx + tw + kGap, side_y};
  const Candidate left{"left", tx - kGap - cw, side_y};
  const Candidate inside{"inside", tx + tw - cw - 16, ty + std::max(16, floor_div(th - ch, 3))};
  // A target this tall leaves little room over or under it, so only the sides and the inside are
  // tried; in an area 700 high that starts above 315.
  const bool large = static_cast<double>(th) > 0.45 * static_cast<double>(ah);
  const std::vector<Candidate> order =
      large ? std::vector<Candidate>{right, left, inside} : std::vector<Candidate>{below, above, right, left, inside};
  const auto fits = [&](int x, int y) {
    return ax + kMargin <= x && x + cw <= ax + aw - kMargin && ay + kMargin <= y && y + ch <= ay + ah - kMargin;
  };
  // Stands when nothing fits; the clamping below then pulls it into the area.
  Candidate pick = inside;
  for (const Candidate& c : order)
    if (fits(c.x, c.y)) {
      pick = c;
      break;
    }
  // When the card is larger than the area the lower bound wins: its corner stays inside.
  const int x = std::max(ax + kMargin, std::min(pick.x, ax + aw - cw - kMargin));
  const int y = std::max(ay + kMargin, std::min(pick.y, ay + ah - ch - kMargin));
  return {x, y};
}

// The frame lies kPad outside the target: for 50 x 20 at 100,100 it is 58 x 28 at 96,96, with the
// bottom strip at y 122 and the right one at x 152. Strips come as top, bottom, left, right.
std::array<QRect, 4> tour_strips(const QRect& target) {
  const int X = target.x() - kPad, Y = target.y() - kPad;
  const int W = target.width() + 2 * kPad, H = target.height() + 2 * kPad;
  const auto strip = [](int x, int y, int w, int h) { return QRect(x, y, std::max(1, w), std::max(1, h)); };
  return {strip(X, Y, W, kThick), strip(X, Y + H - kThick, W, kThick), strip(X, Y, kThick, H),
          strip(X + W - kThick, Y, kThick, H)};
}

QuickTour::QuickTour(WindowServices& services) : ShellPart(services) {}

QuickTour::~QuickTour() {
  // The window is going: its children go with it, nothing is recorded.
  ++run_;
}

// Targets are functions, not widgets, so each measurement sees what exists and shows at that
// moment. An empty result makes measure() fail and show() skip the step.
std::vector<QuickTour::Step> QuickTour::window_steps() {
  auto* app = qobject_cast<BrenvikApp*>(services_.main_window());
  DetailsPanel* details = services_.parts().details.get();
  const auto one = [](QWidget* w) { return std::vector<QPointer<QWidget>>{QPointer<QWidget>(w)}; };
  const QPointer<BrenvikApp> window(app);
  return {
      {[=] { return window ? one(window->list_card) : std::vector<QPointer<QWidget>>{}; }, QStringLiteral("tour_list")},
      {[=] { return window ? one(window->search) : std::vector<QPointer<QWidget>>{}; }, QStringLiteral("tour_search")},
      {[=] { return details ? one(details->tabs) : std::vector<QPointer<QWidget>>{}; }, QStringLiteral("tour_login")},
      {[=] {
         if (!details) return std::vector<QPointer<QWidget>>{};
         // The row while it shows, else the area that holds it and the caption.
         if (details->reach_row && details->reach_row->isVisible()) return one(details->reach_row);
         return one(details->info_area);
       },
       QStringLiteral("tour_status")},
      {[=] {
         if (!window) return std::vector<QPointer<QWidget>>{};
         return std::vector<QPointer<QWidget>>{QPointer<QWidget>(window->btn_add),
                                               QPointer<QWidget>(window->btn_refresh)};
       },
       QStringLiteral("tour_commands")},
      {[=] { return details ? one(details->btn_connect) : std::vector<QPointer<QWidget>>{}; },
       QStringLiteral("tour_connect")},
  };
}

void QuickTour::start() {
  // Leaves no card or strips of a running tour behind, and records that tour as closed.
  if (open_) close();
  steps_ = test_steps_ ? *test_steps_ : window_steps();
  i_ = 0;
  strips_.clear();
  card_ = nullptr;
  last_rect_.reset();
  open_ = true;
  // Taken before show(), which closes the tour again when no step can be measured; close() raises
  // run_, so tick(run) then returns at once.
  const int run = ++run_;
  show(0);
  tick(run);
}

// The smallest rectangle around all widgets of the step. Two buttons at x 100 and 190, 80 and 40
// wide, give left 100 and width 130. One missing widget fails the whole step.
std::optional<QRect> QuickTour::measure(const Step& step) const {
  if (!step.target) return std::nullopt;
  const std::vector<QPointer<QWidget>> widgets = step.target();
  if (widgets.empty()) return std::nullopt;
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const QPointer<QWidget>& w : widgets) {
    if (!w) return std::nullopt;
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    left = std::min(left, at.x());
    top = std::min(top, at.y());
    right = std::max(right, at.x() + w->width());
    bottom = std::max(bottom, at.y() + w->height());
  }
  return QRect(left, top, right - left, bottom - top);
}

void QuickTour::show(int i) {
  if (!open_ || i < 0 || i >= step_count()) return;
  i_ = i;
  const Step& step = steps_[static_cast<size_t>(i)];
  // Pending layouts would give the old positions to measure().
  settle_layout(services_.main_window());
  const std::optional<QRect> rect = measure(step);
  if (!rect) {
    // A step that cannot be measured is skipped, always forward.
    next();
    return;
  }
  // Built at the first step that can be measured, then reused for the later ones.
  if (!card_) build_card();
  const int n = step_count();
  c_step_->set_text(T(QStringLiteral("tour_step"),
                      {{QStringLiteral("i"), QString::number(i + 1)}, {QStringLiteral("n"), QString::number(n)}}));
  const QString title = T(step.key + QStringLiteral("_t"));
  const QString text = T(step.key + QStringLiteral("_b"));
  c_title_->set_text(title);
  c_text_->set_text(text);
  b_next_->setText(T(i == n - 1 ? QStringLiteral("btn_finish") : QStringLiteral("btn_next")));
  fit_button(b_next_, 80);
  b_back_->setVisible(i > 0);
  card_->setAccessibleName(title);
  card_->setAccessibleDescription(text);

  last_rect_ = rect;
  highlight(*rect);
  place_card(*rect);
  // A tool window stays above the main window, its owner, without being raised.
  card_->show();
  card_->activateWindow();
  b_next_->setFocus(Qt::OtherFocusReason);
}

void QuickTour::next() {
  if (!open_) return;
  if (i_ + 1 < step_count()) show(i_ + 1);
  else close();
}

void QuickTour::back() {
  if (open_ && i_ > 0) show(i_ - 1);
}

// Runs from the card's own buttons and shortcuts, so the card is hidden now and deleted later:
// deleting it here would destroy the sender inside its own signal. Raising run_ stops a tick that
// is still waiting.
void QuickTour::close() {
  clear_strips();
  if (card_) {
    card_->hide();
    card_->deleteLater();
    card_ = nullptr;
  }
  open_ = false;
  ++run_;
  // Recorded at every close; nothing reads it yet. A failed save reports itself.
  services_.store().set_setting(QStringLiteral("tour_done"), true);
  services_.persist();
}

void QuickTour::reposition() {
  if (open_) align();
}

bool QuickTour::align() {
  if (!open_ || i_ >= step_count()) return false;
  const std::optional<QRect> rect = measure(steps_[static_cast<size_t>(i_)]);
  if (!rect) return false;
  // Without this test the strips would be destroyed and created anew every half second.
  if (rect != last_rect_) {
    last_rect_ = rect;
    highlight(*rect);
    place_card(*rect);
  }
  return true;
}

void QuickTour::tick(int run) {
  if (run != run_ || !card_) return;
  // A step that cannot be measured stops the follow-up; moves still reach reposition().
  if (!align()) return;
  // Each tick schedules the next, so one early return ends the chain.
  after(card_, kFollowMs, [this, run] { tick(run); });
}

std::vector<QWidget*> QuickTour::strips() const {
  std::vector<QWidget*> out;
  for (const QPointer<QWidget>& s : strips_)
    if (s) out.push_back(s);
  return out;
}

void QuickTour::clear_strips() {
  for (const QPointer<QWidget>& s : strips_)
    if (s) {
      s->hide();
      s->deleteLater();
    }
  strips_.clear();
}

void QuickTour::highlight(const QRect& rect) {
  clear_strips();
  QWidget* window = services_.main_window();
  const QColor colour(mode_color(BRAND("accent")));
  // Four thin windows instead of one leave the target uncovered, and they pass mouse input on to
  // what lies beneath.
  for (const QRect& r : tour_strips(rect)) {
    auto* strip = new QWidget(
        window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    strip->setAttribute(Qt::WA_ShowWithoutActivating);
    strip->setObjectName(QStringLiteral("tour_strip"));
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, colour);
    strip->setPalette(pal);
    strip->setAutoFillBackground(true);
    strip->setGeometry(r);
    strip->show();  // tooltip windows float above every other window
    strips_.emplace_back(strip);
  }
}

void QuickTour::build_card() {
  QWidget* window = services_.main_window();
  auto* card = new QWidget(window, Qt::Tool | Qt::FramelessWindowHint);
  card->setObjectName(QStringLiteral("tour_card"));
  set_fill_color(card, role("control_border"));
  auto* outer = new QVBoxLayout(card);
  // One pixel of the card's border-coloured fill stays visible around the body and serves as its
  // outline.
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);
  auto* body = new Frame(card, {.fg_color = role("surface"), .corner_radius = 0});
  outer->addWidget(body);
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  c_step_ = caption(body, QString());
  c_title_ = new Label(body, QString(), FONT(QStringLiteral("body_strong")), {.justify = Qt::AlignLeft});
  c_text_ = new Label(body, QString(), FONT(QStringLiteral("body")), {.justify = Qt::AlignLeft, .wraplength = 300});
  col->addSpacing(14);
  const auto row = [col](QWidget* w, int above) {
    auto* line = new QHBoxLayout();
    line->setContentsMargins(16, above, 16, 0);
    line->addWidget(w, 1);
    col->addLayout(line);
  };
  row(c_step_, 0);
  row(c_title_, 2);
  row(c_text_, 4);

  auto* footer = new QHBoxLayout();
  footer->setContentsMargins(12, 14, 12, 12);
  footer->setSpacing(0);
  auto* end = button(
      body, T(QStringLiteral("btn_end_tour")), [this] { close(); }, ButtonKind::Subtle, 80, 30);
  b_back_ = button(
      body, T(QStringLiteral("btn_back")), [this] { back(); }, ButtonKind::Standard, 70, 30);
  b_next_ = button(
      body, T(QStringLiteral("btn_next")), [this] { next(); }, ButtonKind::Accent, 80, 30);
  fit_button(end, 80);
  fit_button(b_back_, 70);
  footer->addWidget(end);
  footer->addStretch(1);
  footer->addWidget(b_back_);
  footer->addSpacing(6);
  footer->addWidget(b_next_);
  col->addLayout(footer);

  // The shortcuts work only while the focus is in the card, so the arrow keys keep their meaning
  // in the main window's fields.
  const auto key = [card](Qt::Key k, std::function<void()> fn) {
    auto* sc = new QShortcut(QKeySequence(k), card);
    sc->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(sc, &QShortcut::activated, card, std::move(fn));
  };
  key(Qt::Key_Escape, [this] { close(); });
  key(Qt::Key_Right, [this] { next(); });
  key(Qt::Key_Left, [this] { back(); });
  card_ = card;
}

void QuickTour::place_card(const QRect& rect) {
  if (!card_) return;
  // New texts change the buttons' widths: their layout requests must arrive first.
  settle_layout(card_);
  // The size must be final before place_tour_card() reads it. `area` is the window's client area
  // in screen coordinates, like `rect`.
  card_->adjustSize();
  QWidget* window = services_.main_window();
  const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
  card_->move(place_tour_card(card_->size(), area, rect));
}

}  // namespace kelmarin
