/*
 * Tracks a drag in the list from press to release, shows where it would land and carries it out.
 * press arms dnd_ with a source row, motion makes it active past the threshold and works out the
 * target anew at each movement, and release hands the last target to apply. An active drag is
 * taken off the screen in end, which also empties dnd_. The list, tree and details panel are
 * fetched from services_ at each use and may be null, so they are checked rather than kept.
 */
#include "ui/main/list_drag.h"

#include "app/constants.h"
#include "app/texts.h"
#include "data/config_store.h"
#include "data/records.h"
#include "ui/look/theme.h"
#include "ui/look/typography.h"
#include "ui/main/connection_list.h"
#include "ui/main/connection_tree.h"
#include "ui/main/details_panel.h"
#include "ui/main/drop_order.h"
#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <cstdlib>
#include <utility>

namespace kelmarin {

namespace {

QColor brand(std::string_view r) { return QColor(mode_color(BRAND(r))); }

// The same id that the row builder gives the favourites group; if they differed, the highlight
// would find no row.
const QString kFavGroup = QStringLiteral("G|FAV");

// Inside the ghost's 1-px border, around its text.
constexpr int kGhostPadX = 8;
constexpr int kGhostPadY = 4;

}  // namespace

DragGhost::DragGhost(QWidget* master, const QString& text) : text_(text), font_(tk_font(9)) {
  set_master(master);
  setOpacity(0.92);
  apply_colors();
  resize(sizeHint());
}

void DragGhost::apply_colors() {
  const QColor edge = brand("control_border"), surface = brand("surface"), ink = brand("text");
  // Unchanged colours leave the painted picture valid, so no repaint is asked for.
  if (edge == edge_ && surface == surface_ && ink == ink_) return;
  edge_ = edge;
  surface_ = surface;
  ink_ = ink;
  update();
}

void DragGhost::set_text(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  // The size follows the text, since a hint adds a second line during the drag.
  resize(sizeHint());
  update();
}

// The direction comes from the text, not from the application. sizeHint and paint both use these
// flags, so the text is measured the way it is drawn.
int DragGhost::text_flags() const {
  const Qt::LayoutDirection dir = text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  return int(QStyle::visualAlignment(dir, Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextExpandTabs |
         (dir == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
}

QSize DragGhost::sizeHint() const {
  // Measured as a label measures its text: in 2,000 px less the padding, and without the
  // vertical centring, which could round.
  const QRect text = QFontMetrics(font_).boundingRect(0, 0, 2000 - 2 * kGhostPadX, 2000,
                                                      text_flags() & ~Qt::AlignVCenter, text_);
  // Padding plus the 1-px border on both sides: a text of 100 by 14 gives a ghost of 118 by 24.
  return {text.width() + 2 * (kGhostPadX + 1), text.height() + 2 * (kGhostPadY + 1)};
}

void DragGhost::paint(QPainter& p) {
  const QRect all(QPoint(), size());
  // The whole area is filled in the edge colour and the inside then covered, which leaves the 1-px
  // border.
  p.fillRect(all, edge_);
  const QRect inner = all.adjusted(1, 1, -1, -1);
  p.fillRect(inner, surface_);
  p.setFont(font_);
  p.setPen(ink_);
  p.drawText(inner.adjusted(kGhostPadX, kGhostPadY, -kGhostPadX, -kGhostPadY), text_flags(), text_);
}


// The QPointer reads null when no ghost was made or it is already gone, so nothing is deleted
// twice.
ListDrag::~ListDrag() { delete ghost_; }

ConnectionTree* ListDrag::tree() const {
  ConnectionList* list = services_.parts().list.get();
  return list ? list->tree() : nullptr;
}

// Returns false in every case: arming a drag does not consume the press, which may turn out to be
// a plain click.
bool ListDrag::press(const ListEvent& e) {
  end();
  // end() sets this when it cuts off an active drag. A new press begins a new gesture, whose
  // release must not be swallowed.
  ended_unreleased_ = false;
  ConnectionList* list = services_.parts().list.get();
  if (!list || !e.index.isValid()) return false;
  const QString iid = e.index.data(ConnectionTreeModel::RowIdRole).toString();
  if (std::optional<DragSource> src = drag_source(list->rows(), iid)) dnd_ = State{*src, e.pos, false, std::nullopt};
  return false;
}

bool ListDrag::motion(const ListEvent& e) {
  ConnectionTree* view = tree();
  ConnectionList* list = services_.parts().list.get();
  if (!dnd_ || !view || !list) return false;
  if (!dnd_->active) {
    // Still a click while both distances are below 6: 5 across and 5 down do not start a drag, 6
    // in either direction does. Once active, a drag stays so even if the pointer comes back.
    if (std::abs(e.pos.x() - dnd_->press.x()) < START_PX && std::abs(e.pos.y() - dnd_->press.y()) < START_PX)
      return false;
    dnd_->active = true;
    // Looked up by id, as the rows may have been rebuilt since the press; a row that is gone
    // leaves the ghost without a name.
    const ListRow* r = list->rows().find(dnd_->src.iid);
    ghost_text_ = r ? r->text() : QString();
    // One ghost window for every drag, hidden in between, rather than a new window, platform
    // window and backing store at the start of each.
    if (!ghost_) {
      ghost_ = new DragGhost(services_.main_window(), ghost_text_);
    } else {
      ghost_->set_master(services_.main_window());
      ghost_->apply_colors();
      ghost_->set_text(ghost_text_);
    }
  }
  // One row per movement near an edge; a pointer held still does not scroll.
  QScrollBar* bar = view->verticalScrollBar();
  // With a viewport 400 high, a height below 18 scrolls up and one above 382 scrolls down.
  const int h = view->viewport()->height();
  if (e.pos.y() < EDGE_PX) bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  else if (e.pos.y() > h - EDGE_PX) bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);

  // Asked after the scroll step, so that the target belongs to the rows as they now stand. Only
  // the height counts, not the horizontal position.
  const QModelIndex under = view->row_at_height(e.pos.y());
  const ListRows& rows = list->rows();
  const ListRow* ur = list->tree_model().row_at(under);
  const int under_row = ur ? rows.by_id.value(ur->id(), -1) : -1;
  const DropView dv = drop_view();
  dnd_->target = drop_target(dv, dnd_->src, under_row, e.pos.y(), list->was_searching());
  show(dnd_->target, e);
  return true;
}

// The callbacks hold plain pointers to the list and tree, so a view is made for one use and not
// kept. Callers check tree() first; a tree implies a list, which is read here unchecked.
DropView ListDrag::drop_view() const {
  ConnectionList* list = services_.parts().list.get();
  ConnectionTree* view = tree();
  return DropView{list->rows(), [list, view](int row) { return view->isExpanded(list->tree_model().index_of(row)); },
                  [list, view](int row) { return view->row_box(list->tree_model().index_of(row)); }};
}

void ListDrag::show(const std::optional<DropTarget>& target, const ListEvent& e) {
  set_fav_highlight(target && target->type == DropTarget::Type::FavAdd);
  // The line first: the ghost, a window as well, stays above it where they meet.
  bool line_appeared = false;
  if (ConnectionTree* view = tree()) {
    const bool was_shown = view->dnd_line_box().has_value();
    view->place_dnd_line(target ? drop_line_box(drop_view(), *target, view->indentation(), view->viewport()->width())
                                : std::nullopt);
    // Only a line that has just come up can cover a ghost already showing, so only then is the
    // ghost raised.
    line_appeared = !was_shown && view->dnd_line_box().has_value();
  }
  if (ghost_) {
    const QString hint = ghost_hint_key(target);
    // The row's own text is kept apart in ghost_text_, so each movement starts from it and hints
    // do not pile up.
    ghost_->set_text(hint.isEmpty() ? ghost_text_ : ghost_text_ + QLatin1Char('\n') + T(hint));
    const QPoint at = e.global + QPoint(16, 12);
    if (ghost_->position() != at) ghost_->setPosition(at);
    if (!ghost_->isVisible()) ghost_->show();
    else if (line_appeared) ghost_->raise();
  }
}

void ListDrag::set_fav_highlight(bool on) {
  ConnectionList* list = services_.parts().list.get();
  if (!list) return;
  // The group has no row when there are no favourites to show, and then there is nothing to
  // highlight.
  const int row = list->rows().by_id.value(kFavGroup, -1);
  if (row < 0) return;
  // The row's tags are replaced as a whole, so "group" is given again; without it the delegate
  // would draw the heading in the ordinary row font. The "drop" tag is what its background looks
  // for.
  QStringList tags{QStringLiteral("group")};
  if (on) tags << QStringLiteral("drop");
  list->tree_model().set_tags(row, tags);
}

bool ListDrag::release(const ListEvent&) {
  // No drag is active: a plain click returns false and is handled as usual, while the release left
  // over from a drag that was cut off returns true, once.
  if (!dnd_ || !dnd_->active) {
    dnd_.reset();
    return std::exchange(ended_unreleased_, false);
  }
  // Copied first, because end() empties dnd_. The drag is cleared from the screen before apply,
  // which may rebuild the list.
  const std::optional<DropTarget> target = dnd_->target;
  const DragSource src = dnd_->src;
  end();
  // end() has just marked the drag as awaiting its release, and this is that release; left set,
  // the mark would swallow a later one.
  ended_unreleased_ = false;
  if (target) apply(src, *target);
  return true;
}

void ListDrag::end() {
  // Runs at every press and each time the window is left: a press not yet a drag has
  // shown nothing, and without a press there is nothing to end.
  const bool shown = dnd_ && dnd_->active;
  dnd_.reset();
  if (!shown) return;
  ended_unreleased_ = true;
  if (ConnectionTree* view = tree()) view->place_dnd_line(std::nullopt);
  if (ghost_) ghost_->hide();
  set_fav_highlight(false);
}

void ListDrag::apply(const DragSource& src, const DropTarget& target) {
  ConnectionList* list = services_.parts().list.get();
  if (!list) return;
  ConfigStore& store = services_.store();
  if (target.type == DropTarget::Type::FavAdd || target.type == DropTarget::Type::FavRemove) {
    // A connection the model no longer has is neither pinned nor unpinned.
    if (!list->model().contains(src.cid)) return;
    const Json* profile = store.find_profile(src.cid);
    const bool fav = profile && rec::flag(*profile, "favorite");
    // Toggled only when the stored star differs from the wanted one: dropping a pinned connection
    // on Favorites again must not unpin it. A connection without a profile counts as not pinned.
    if (fav != (target.type == DropTarget::Type::FavAdd))
      if (DetailsPanel* d = services_.parts().details.get()) d->toggle_favorite(src.cid);
    return;
  }
  const std::optional<OrderWrite> write = drop_order(list->model(), list->rows(), src, target);
  if (!write) return;
  // The new order is merged into the setting as it now stands, or into an empty object when there
  // is none. It is stored before the list is told, so that the list can read it.
  store.set_setting(write->setting, with_order(store.get_setting(write->setting, Json::object()), *write));
  list->apply_order_change();
}

}  // namespace kelmarin
