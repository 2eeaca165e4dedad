#include "ui/main/connection_tree.h"

#include "ui/look/kit.h"
#include "ui/main/connection_tree_model.h"
#include "ui/main/floating_window.h"
#include "ui/main/list_delegate.h"

#include <QFrame>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <array>

namespace kelmarin {

namespace {

constexpr int kTreeColumnMin = 200;

struct Binding {
  ListTrigger trigger;
  ListHandler ListBindings::*handler;
};

// Every handler of the list in the order it runs; a trigger's handlers run top to bottom.
// A left press goes to the star click first, then to the drag.
constexpr std::array<Binding, 16> kBindings = {{
    {ListTrigger::Select, &ListBindings::on_select},
    {ListTrigger::Select, &ListBindings::place_sel_bar},
    {ListTrigger::Open, &ListBindings::place_sel_bar_later},
    {ListTrigger::Close, &ListBindings::place_sel_bar_later},
    {ListTrigger::Resize, &ListBindings::place_sel_bar_later},
    {ListTrigger::DoubleClick, &ListBindings::on_double_click},
    {ListTrigger::Return, &ListBindings::on_tree_enter},
    {ListTrigger::LeftPress, &ListBindings::on_click},
    {ListTrigger::RightPress, &ListBindings::on_right_click},
    {ListTrigger::LeftPress, &ListBindings::dnd_press},
    {ListTrigger::LeftMotion, &ListBindings::dnd_motion},
    {ListTrigger::LeftRelease, &ListBindings::dnd_release},
    {ListTrigger::Escape, &ListBindings::dnd_end},
    {ListTrigger::WindowLeft, &ListBindings::dnd_end},
    {ListTrigger::ShiftF10, &ListBindings::on_context_key},
    {ListTrigger::MenuKey, &ListBindings::on_context_key},
}};

// A bar in one colour over the rows; it paints itself, so no style sheet of the window's
// can take its colour.
class ColorBar : public QFrame {
 public:
  explicit ColorBar(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // It covers its box whole: the rows beneath need no painting where it stands, only
    // where it stood (the drop line moves with every movement of a drag).
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
  }
  QColor color;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color); }
};

QFrame* overlay(QWidget* viewport) { return new ColorBar(viewport); }

void paint_frame(QFrame* f, const QColor& c) {
  static_cast<ColorBar*>(f)->color = c;
  f->update();
}

}  // namespace

ConnectionTree::ConnectionTree(QWidget* parent) : QTreeView(parent), delegate_(new ListDelegate(this)) {
  setUniformRowHeights(true);
  setEditTriggers(NoEditTriggers);
  setSelectionMode(SingleSelection);
  setSelectionBehavior(SelectRows);
  setAllColumnsShowFocus(true);
  // A drag scrolls the list itself, one row per movement.
  setAutoScroll(false);
  setAnimated(false);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Right presses reach the press handler; context-menu events come to contextMenuEvent.
  setContextMenuPolicy(Qt::DefaultContextMenu);
  setItemDelegate(delegate_);
  header()->setSectionsMovable(false);
  header()->setHighlightSections(false);

  sel_bar_ = overlay(viewport());
  sel_bar_->setFixedWidth(kStripWidth);
  dnd_line_ = std::make_unique<FloatingWindow>(Qt::NoDropShadowWindowHint);

  bindings_.place_sel_bar = [this](const ListEvent&) {
    place_sel_bar();
    return false;
  };
  // After the view has laid out its rows anew.
  bindings_.place_sel_bar_later = [this](const ListEvent&) {
    after(this, 1, [this] { place_sel_bar(); });
    return false;
  };
  connect(this, &QTreeView::expanded, this, [this] { dispatch(ListTrigger::Open, {}); });
  connect(this, &QTreeView::collapsed, this, [this] { dispatch(ListTrigger::Close, {}); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    if (bar_ && !syncing_) {
      syncing_ = true;
      bar_->setValue(v);
      syncing_ = false;
    }
    place_sel_bar();
  });
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { sync_bar(); });
}

void ConnectionTree::setModel(QAbstractItemModel* model) {
  QObject::disconnect(select_link_);
  QTreeView::setModel(model);
  if (selectionModel())
    select_link_ = connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                           [this] { dispatch(ListTrigger::Select, {}); });
}

void ConnectionTree::reset() {
  QTreeView::reset();
  place_sel_bar();
}

bool ConnectionTree::dispatch(ListTrigger trigger, const ListEvent& event) {
  for (const Binding& b : kBindings) {
    if (b.trigger != trigger) continue;
    const ListHandler& h = bindings_.*(b.handler);
    if (h && h(event)) return true;
  }
  return false;
}

void ConnectionTree::set_scroll_bar(QScrollBar* bar) {
  bar_ = bar;
  if (!bar_) return;
  connect(bar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (syncing_) return;
    syncing_ = true;
    verticalScrollBar()->setValue(v);
    syncing_ = false;
  });
  sync_bar();
}

void ConnectionTree::sync_bar() {
  if (!bar_) return;
  const QScrollBar* own = verticalScrollBar();
  syncing_ = true;
  bar_->setRange(own->minimum(), own->maximum());
  bar_->setPageStep(own->pageStep());
  bar_->setSingleStep(own->singleStep());
  bar_->setValue(own->value());
  syncing_ = false;
}

void ConnectionTree::updateGeometries() {
  QTreeView::updateGeometries();
  sync_bar();
}

void ConnectionTree::set_look(const ListColors& colors, const ListMetrics& metrics, const QFont& row_font) {
  colors_ = colors;
  delegate_->set_look(colors, metrics.row_height, row_font);
  setIndentation(metrics.indent);
  setFont(row_font);
  QPalette p = palette();
  p.setColor(QPalette::Base, colors.background);
  p.setColor(QPalette::Window, colors.background);
  p.setColor(QPalette::Text, colors.text);
  // The branch area of a selected row is painted by the style in this colour.
  p.setColor(QPalette::Highlight, colors.selection);
  p.setColor(QPalette::HighlightedText, colors.text);
  setPalette(p);
  viewport()->setPalette(p);
  paint_frame(sel_bar_, colors.accent);
  dnd_line_->set_color(colors.accent);
  // The row height is cached for uniform rows: lay out anew.
  doItemsLayout();
  viewport()->update();
  place_sel_bar();
}

std::optional<QRect> ConnectionTree::row_box(const QModelIndex& index) const {
  if (!index.isValid()) return std::nullopt;
  const QRect r = visualRect(index.siblingAtColumn(0));
  if (!r.isValid()) return std::nullopt;
  const QRect row(0, r.y(), viewport()->width(), r.height());
  if (!row.intersects(viewport()->rect())) return std::nullopt;
  return row;
}

void ConnectionTree::place_dnd_line(const std::optional<QRect>& box) {
  // Every movement of a drag comes here, with a line or without.
  if (watched_window_ != window()) {
    if (watched_window_) watched_window_->removeEventFilter(this);
    watched_window_ = window();
    watched_window_->installEventFilter(this);
    dnd_line_->set_master(this);
  }
  const QRect shown = box ? box->intersected(viewport()->rect()) : QRect();
  if (shown.isEmpty()) {
    dnd_box_ = QRect();
    dnd_line_->hide();
    return;
  }
  if (shown == dnd_box_ && dnd_line_->isVisible()) return;
  dnd_box_ = shown;
  dnd_line_->setGeometry(QRect(viewport()->mapToGlobal(shown.topLeft()), shown.size()));
  if (!dnd_line_->isVisible()) dnd_line_->show();
}

std::optional<QRect> ConnectionTree::dnd_line_box() const {
  if (!dnd_line_->isVisible()) return std::nullopt;
  return dnd_box_;
}

void ConnectionTree::place_sel_bar() {
  std::optional<QRect> box;
  if (selectionModel()) {
    const QModelIndexList sel = selectionModel()->selectedRows();
    if (!sel.isEmpty()) box = row_box(sel.first());
  }
  const std::optional<QRect> strip = strip_box(box);
  if (!strip) {
    sel_bar_->hide();
    return;
  }
  sel_bar_->setGeometry(*strip);
  sel_bar_->show();
  sel_bar_->raise();
}

ListEvent ConnectionTree::event_at(const QPoint& pos, const QPoint& global, Qt::KeyboardModifiers mods) const {
  ListEvent e;
  e.pos = pos;
  e.global = global;
  e.modifiers = mods;
  const QModelIndex at = indexAt(pos);
  e.index = at.isValid() ? at.siblingAtColumn(0) : QModelIndex();
  e.column = header()->logicalIndexAt(pos.x());
  return e;
}

ListEvent ConnectionTree::key_event(Qt::KeyboardModifiers mods) const {
  ListEvent e;
  e.modifiers = mods;
  e.index = currentIndex().isValid() ? currentIndex().siblingAtColumn(0) : QModelIndex();
  return e;
}

bool ConnectionTree::viewportEvent(QEvent* event) {
  std::optional<ListTrigger> trigger;
  const auto* m = dynamic_cast<QMouseEvent*>(event);
  if (m) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (m->button() == Qt::LeftButton) trigger = ListTrigger::LeftPress;
        else if (m->button() == Qt::RightButton) trigger = ListTrigger::RightPress;
        break;
      case QEvent::MouseButtonDblClick:
        if (m->button() == Qt::LeftButton) trigger = ListTrigger::DoubleClick;
        break;
      case QEvent::MouseMove:
        if (m->buttons() & Qt::LeftButton) trigger = ListTrigger::LeftMotion;
        break;
      case QEvent::MouseButtonRelease:
        if (m->button() == Qt::LeftButton) trigger = ListTrigger::LeftRelease;
        break;
      default: break;
    }
  }
  if (trigger && dispatch(*trigger, event_at(m->position().toPoint(), m->globalPosition().toPoint(), m->modifiers()))) {
    // A release the drag consumed ends the press for the view as well.
    if (trigger == ListTrigger::LeftRelease) setState(NoState);
    event->accept();
    return true;
  }
  return QTreeView::viewportEvent(event);
}

bool ConnectionTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_window_) {
    switch (event->type()) {
      case QEvent::Move:
        if (dnd_line_->isVisible())
          dnd_line_->setGeometry(QRect(viewport()->mapToGlobal(dnd_box_.topLeft()), dnd_box_.size()));
        break;
      case QEvent::WindowDeactivate:
      case QEvent::Hide: dispatch(ListTrigger::WindowLeft, {}); break;
      case QEvent::WindowStateChange:
        if (watched_window_->isMinimized()) dispatch(ListTrigger::WindowLeft, {});
        break;
      default: break;
    }
  }
  return QTreeView::eventFilter(watched, event);
}

void ConnectionTree::keyPressEvent(QKeyEvent* event) {
  std::optional<ListTrigger> trigger;
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: trigger = ListTrigger::Return; break;
    case Qt::Key_Escape: trigger = ListTrigger::Escape; break;
    case Qt::Key_F10:
      if (mods == Qt::ShiftModifier) trigger = ListTrigger::ShiftF10;
      break;
    case Qt::Key_Menu: trigger = ListTrigger::MenuKey; break;
    default: break;
  }
  const bool context_key = trigger == ListTrigger::ShiftF10 || trigger == ListTrigger::MenuKey;
  if (context_key && !take_context_key(false)) {
    event->accept();
    return;
  }
  if (trigger && dispatch(*trigger, key_event(mods))) {
    event->accept();
    return;
  }
  if (context_key) {
    event->accept();  // no second menu from the context-menu event that may follow
    return;
  }
  // Without auto-scroll Qt would let the keys move the current row out of sight.
  const QPersistentModelIndex before = currentIndex();
  QTreeView::keyPressEvent(event);
  if (currentIndex().isValid() && currentIndex() != before) scrollTo(currentIndex());
}

void ConnectionTree::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // Mouse-made ones follow a right press, which has opened the menu already.
  if (event->reason() != QContextMenuEvent::Keyboard) return;
  if (take_context_key(true)) dispatch(ListTrigger::MenuKey, key_event(event->modifiers()));
}

bool ConnectionTree::take_context_key(bool by_event) {
  constexpr qint64 kSameKeystrokeMs = 500;
  const bool other_just_now =
      context_key_.isValid() && context_by_event_ != by_event && context_key_.elapsed() < kSameKeystrokeMs;
  context_key_.start();
  context_by_event_ = by_event;
  if (other_just_now) context_key_.invalidate();
  return !other_just_now;
}

QModelIndex ConnectionTree::row_at_height(int y) const {
  const int x = columnViewportPosition(0) + std::max(1, columnWidth(0)) - 1;
  const QModelIndex at = indexAt(QPoint(x, y));
  return at.isValid() ? at.siblingAtColumn(0) : QModelIndex();
}

void ConnectionTree::wheelEvent(QWheelEvent* event) {
  QTreeView::wheelEvent(event);
  // At either end the view passes the wheel on; a scroll area around the card must not move.
  event->accept();
}

void ConnectionTree::fit_tree_column() {
  QHeaderView* head = header();
  if (head->count() == 0) return;
  int others = 0;
  for (int c = 1; c < head->count(); ++c) others += head->sectionSize(c);
  const int w = std::max(kTreeColumnMin, viewport()->width() - others);
  if (head->sectionSize(0) != w) head->resizeSection(0, w);
}

void ConnectionTree::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  fit_tree_column();
  dispatch(ListTrigger::Resize, {});
}

void ConnectionTree::paintEvent(QPaintEvent* event) {
  const QRegion region = event->region();
  painting_ = &region;
  QTreeView::paintEvent(event);
  painting_ = nullptr;
}

void ConnectionTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
  const bool selected = selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
  // The indentation and branch marks lie outside the cells: the row's colour spans them too.
  if (const std::optional<QColor> bg =
          delegate_->background(index.data(ConnectionTreeModel::TagsRole).toStringList(), selected))
    painter->fillRect(row, *bg);
  const bool focus_box =
      hasFocus() && currentIndex().isValid() && currentIndex().siblingAtColumn(0) == index.siblingAtColumn(0);
  // Where only a thin edge of a plain row is painted again (the drop line moved off it),
  // its background is all there is: icon, text and branch mark keep clear of the edges.
  constexpr int kEdge = 2;
  if (painting_ && !selected && !focus_box && !painting_->intersects(row.adjusted(0, kEdge, 0, -kEdge))) return;
  QTreeView::drawRow(painter, option, index);
  if (focus_box) {
    painter->save();
    // A 1 px pen straddles the edge it is drawn on: at 200 % its outer half fell on the row
    // above, which is not repainted when the focus leaves this row and kept a stray line.
    painter->setPen(QPen(colors_.accent, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
  }
}

}  // namespace kelmarin
