/*
 * Builds the widgets of the list card into a given frame and, separately, dresses its tree.
 * build_list_card lays out a grid of three rows: the header, the hint bar, then the tree with its
 * scroll bar in a second column. The pointers it returns belong to the frame's widget tree, so a
 * later call for the same frame ends the life of those returned before. style_list may be called
 * again on the same tree for a new appearance; the density reaches only the row metrics.
 */
#include "ui/main/list_card.h"

#include "app/texts.h"
#include "ui/look/buttons.h"
#include "ui/look/info_bar.h"
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "ui/look/typography.h"
#include "ui/main/connection_tree.h"
#include "ui/main/grid_place.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelmarin {

ListCardParts build_list_card(QWidget* frame, const ListCardCommands& commands) {
  ListCardParts out;
  // The contents sit in one body, so that a list made again for the same card replaces them.
  delete frame->findChild<QWidget*>(QStringLiteral("list_body"), Qt::FindDirectChildrenOnly);
  // The frame keeps its layout across rebuilds, since a widget takes only one; the deleted body
  // has already left it.
  if (!frame->layout()) {
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(0, 0, 0, 0);
  }
  auto* card = new QWidget(frame);
  // The lookup above finds the old body by this name: if the two differed, each rebuild would
  // stack another body in the frame.
  card->setObjectName(QStringLiteral("list_body"));
  frame->layout()->addWidget(card);
  QGridLayout* grid = make_grid(card);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(2, 1);

  auto* head = new QWidget(card);
  QGridLayout* head_grid = make_grid(head);
  head_grid->setColumnStretch(0, 1);
  out.lbl_count = caption(head, QString());
  place(head_grid, out.lbl_count, 0, 0, QStringLiteral("w"));
  const struct {
    const char* icon;
    const Command& command;
    const char* tip;
  } buttons[] = {{"expand", commands.expand_all, "tip_list_expand"},
                 {"collapse", commands.collapse_all, "tip_list_collapse"}};
  // Column 0 holds the caption and takes the spare width, so the buttons land in columns 1 and 2
  // at the right edge.
  int column = 1;
  for (const auto& b : buttons)
    place(head_grid, icon_button(head, QString::fromLatin1(b.icon), b.command, QString::fromLatin1(b.tip), 28, 13), 0,
          column++, {}, Pad(2, 0));
  place(grid, head, 0, 0, QStringLiteral("ew"), Pad(16, 8), Pad(8, 2), 1, 2);

  out.hint = new InfoBar(card, commands.dismiss_hint, QStringLiteral("tip_hint_close"));
  place(grid, out.hint, 1, 0, QStringLiteral("ew"), 12, Pad(4, 6), 1, 2);
  // Hidden explicitly, so that showing the card below does not bring the bar up with it.
  out.hint->hide();

  out.tree = new ConnectionTree(card);
  out.tree->setObjectName(QStringLiteral("tree"));
  out.tree->setAccessibleName(T(QStringLiteral("col_conn")));
  place(grid, out.tree, 2, 0, QStringLiteral("nsew"), Pad(6, 0), Pad(0, 6));

  out.scroll = new QScrollBar(Qt::Vertical, card);
  out.scroll->setObjectName(QStringLiteral("list_scroll"));
  out.scroll->setFixedWidth(12);
  place(grid, out.scroll, 2, 1, QStringLiteral("ns"), Pad(0, 4), Pad(0, 8));
  out.tree->set_scroll_bar(out.scroll);
  // The card may be on screen already (a rebuild): a layout alone shows them only later.
  card->show();
  return out;
}

namespace {

void set_columns(ConnectionTree* tree) {
  QHeaderView* head = tree->header();
  // Otherwise the header would widen the last column to fill the view, whatever width it is given
  // here.
  head->setStretchLastSection(false);
  head->setMinimumSectionSize(kDataColumnMinWidth);
  const int widths[] = {kTreeColumnWidth, 36, 70, 85, 140};
  // Without a model there are no columns to size and the loop does nothing; columns past the fifth
  // keep what they have.
  const int n = tree->model() ? tree->model()->columnCount() : 0;
  for (int c = 0; c < n && c < 5; ++c) {
    tree->setColumnWidth(c, widths[c]);
    head->setSectionResizeMode(c, QHeaderView::Fixed);
  }
  tree->fit_tree_column();
}

}  // namespace

void style_list(ConnectionTree* tree, const QString& density) {
  const ListColors colors = resolve_list_colors();
  const QFont row_font = tk_font(10);
  // Measured for the tree's own device, so the row metrics follow its resolution.
  const int line = QFontMetrics(row_font, tree).lineSpacing();
  tree->set_look(colors, list_metrics(line, density), row_font);
  set_columns(tree);

  tree->header()->setStyleSheet(QStringLiteral("QHeaderView { background: %1; border: none; }"
                                               "QHeaderView::section { background: %1; color: %2; border: none;"
                                               " padding: 8px 8px 6px 8px; }"
                                               "QHeaderView::section:hover { background: %3; }")
                                    .arg(colors.background.name(), colors.secondary.name(), colors.hover.name()));
  // After the style sheet: set before it on a list not yet shown, the font is lost to the
  // window's own.
  tree->header()->setFont(tk_font(9));
}

}  // namespace kelmarin
