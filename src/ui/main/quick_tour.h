#pragma once
// The guided tour of the main window: six areas one after the other, each framed by four
// thin strips in the accent colour with a small card beside it that explains the area.
// Frame and card follow the area when the window moves or its layout changes. The tour
// takes no input: the window stays usable while it runs.
#include "ui/main/shell_part.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace kelmarin {

class Label;
class PushButton;

// Where the card goes beside a target rectangle (screen pixels) inside the window's client
// area: below, above, right, left or inside, the first that fits 12 px inside the area (a
// tall target is tried right, left, inside), then clamped into the area.
QPoint place_tour_card(const QSize& card, const QRect& area, const QRect& target);
// The four strips (top, bottom, left, right) of the frame around a target rectangle.
std::array<QRect, 4> tour_strips(const QRect& target);

class QuickTour : public ShellPart {
 public:
  // What a step frames: one widget or several (one rectangle covering them all); an empty
  // list, or a widget that is gone, when the step cannot be measured now.
  using Target = std::function<std::vector<QPointer<QWidget>>()>;
  struct Step {
    Target target;
    QString key;  // text keys `key`_t (title) and `key`_b (explanation)
  };

  explicit QuickTour(WindowServices& services);
  ~QuickTour() override;

  // Starts a new tour at its first step (a running one is closed first).
  virtual void start();
  // Ends the tour and records it as done; harmless when none runs.
  virtual void close();
  // True while the tour is showing.
  virtual bool running() const { return open_; }
  // Moves the highlight and the card to where the current step is now.
  virtual void reposition();

  void show(int i);
  void next();
  void back();

  int step() const { return i_; }
  int step_count() const { return static_cast<int>(steps_.size()); }
  QWidget* card() const { return card_; }
  std::vector<QWidget*> strips() const;
  PushButton* next_button() const { return b_next_; }
  PushButton* back_button() const { return b_back_; }
  Label* step_label() const { return c_step_; }
  Label* title_label() const { return c_title_; }
  std::optional<QRect> last_rect() const { return last_rect_; }

  // The steps of the main window, in order.
  std::vector<Step> window_steps();
  // Tests put steps of their own in place of the window's before start().
  void set_steps_for_testing(std::vector<Step> steps) { test_steps_ = std::move(steps); }

 private:
  std::optional<QRect> measure(const Step& step) const;
  bool align();
  void tick(int run);
  void clear_strips();
  void highlight(const QRect& rect);
  void build_card();
  void place_card(const QRect& rect);

  std::vector<Step> steps_;
  std::optional<std::vector<Step>> test_steps_;
  int i_ = 0;
  bool open_ = false;
  int run_ = 0;  // counts the tours started, so that a follow-up of an ended one stops
  std::vector<QPointer<QWidget>> strips_;
  QPointer<QWidget> card_;
  QPointer<Label> c_step_, c_title_, c_text_;
  QPointer<PushButton> b_next_, b_back_;
  std::optional<QRect> last_rect_;
};

}  // namespace kelmarin
