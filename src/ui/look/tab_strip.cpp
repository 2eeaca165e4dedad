#include "ui/look/tab_strip.h"

#include "ui/look/buttons.h"
#include "ui/look/scroll_area.h"
#include "ui/look/typography.h"

#include <QFontMetrics>
#include <QGridLayout>

namespace kelmarin {

Pivot::Pivot(QWidget* parent, const Command& command) : Frame(parent, transparent_frame()) {
  command.connect_to(this, &Pivot::changed);
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(0);
  grid_->setColumnStretch(0, 1);
  grid_->setRowStretch(2, 1);
  head_ = new Frame(this, transparent_frame());
  head_grid_ = new QGridLayout(head_);
  head_grid_->setContentsMargins(0, 0, 0, 0);
  head_grid_->setHorizontalSpacing(0);
  head_grid_->setVerticalSpacing(0);
  grid_->addWidget(head_, 0, 0, Qt::AlignLeft);
  Frame::Options d;
  d.fg_color = role("border");
  d.corner_radius = 0;
  d.height = 1;
  divider_ = new Frame(this, d);
  grid_->addWidget(divider_, 1, 0);
}

QWidget* Pivot::add(const QString& name) {
  const int col = static_cast<int>(order_.size());
  // The button widens to what its text needs in the strong face, so that it keeps its width
  // when it becomes the current tab.
  const int strong_w = QFontMetrics(FONT(QStringLiteral("body_strong"))).horizontalAdvance(name) + 24;
  PushButton* b = button(head_, name, {this, [this, name] { set(name); }}, ButtonKind::Subtle, std::max(10, strong_w),
                         32, {.corner_radius = 4});
  b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Gaps: none left of the first tab, 2 on each side of the others, 1 below every tab.
  auto* cell = new QWidget(head_);
  auto* cl = new QGridLayout(cell);
  cl->setContentsMargins(col == 0 ? 0 : 2, 0, 2, 1);
  cl->addWidget(b, 0, 0);
  head_grid_->addWidget(cell, 0, col);
  Frame::Options bo;
  bo.fg_color = role("accent");
  bo.corner_radius = 2;
  bo.width = 18;
  bo.height = 3;
  auto* bar = new Frame(head_, bo);
  bar->setFixedSize(18, 3);
  head_grid_->addWidget(bar, 1, col, Qt::AlignHCenter);
  bar->hide();
  auto* page = new ScrollArea(this);
  page->hide();
  order_.append(name);
  tabs_.insert(name, b);
  bars_.insert(name, bar);
  pages_.insert(name, page);
  if (!current_) set(name);
  return page->inner;
}

void Pivot::set(const QString& name) {
  if (!tabs_.contains(name)) return;
  for (const QString& n : order_) {
    const bool on = n == name;
    PushButton* b = tabs_.value(n);
    b->set_style({.text_color = on ? role("text") : role("muted")});
    b->setFont(FONT(on ? QStringLiteral("body_strong") : QStringLiteral("body")));
    bars_.value(n)->setVisible(on);
    ScrollArea* page = pages_.value(n);
    if (on) {
      if (grid_->indexOf(page) < 0) grid_->addWidget(page, 2, 0);
      grid_->setRowMinimumHeight(2, 0);
      page->setContentsMargins(0, 12, 0, 0);  // 12 units of room above the page
      page->show();
    } else {
      grid_->removeWidget(page);
      page->hide();
    }
  }
  current_ = name;
  emit changed(QString(name));  // a copy: a receiver may tear this strip down
}

}  // namespace kelmarin
