/*
 * Lays out one row of cells for glyph, text, actions and an optional close button, with the text
 * column taking all spare width. A press on the close button is passed on as closed(), which runs
 * the owner's action, and every resize wraps the text anew.
 */
#include "ui/look/info_bar.h"

#include "ui/look/buttons.h"
#include "ui/look/labels.h"
#include "ui/look/typography.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>

namespace kelmarin {

InfoBar::InfoBar(QWidget* parent, const Command& on_close, const QString& close_tip) : Frame(parent) {
  Frame::Options o;
  o.fg_color = role("info_bg");
  o.border_color = role("border");
  o.border_width = 1;
  o.corner_radius = 4;
  configure_frame(o);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(0);
  grid->setColumnStretch(1, 1);

  const Glyph g = glyph(QStringLiteral("info"));
  Label::Options go;
  go.text_color = role("accent_fg");
  go.justify = Qt::AlignHCenter;
  glyph_label = new Label(this, g.character, g.family ? glyph_font(g, 16) : FONT(QStringLiteral("body_strong")), go);
  glyph_label->setMinimumWidth(18);
  glyph_label->set_icon(QStringLiteral("info"));
  auto* glyph_cell = new QWidget(this);
  auto* gl = new QVBoxLayout(glyph_cell);
  gl->setContentsMargins(14, 10, 10, 10);
  gl->addWidget(glyph_label, 0, Qt::AlignTop);  // stays at the top when the text wraps
  gl->addStretch(1);
  grid->addWidget(glyph_cell, 0, 0, Qt::AlignTop);

  Label::Options lo;
  lo.justify = Qt::AlignLeft;
  label = new Label(this, QString(), FONT(QStringLiteral("body")), lo);
  auto* text_cell = new QWidget(this);
  auto* tl = new QVBoxLayout(text_cell);
  tl->setContentsMargins(0, 10, 0, 10);
  tl->addWidget(label);
  grid->addWidget(text_cell, 0, 1);

  actions = new Frame(this, transparent_frame());
  auto* al = new QHBoxLayout(actions);
  al->setContentsMargins(0, 0, 0, 0);
  al->setSpacing(8);
  auto* actions_cell = new QWidget(this);
  auto* acl = new QHBoxLayout(actions_cell);
  // With a close button, its own cell supplies the right margin; otherwise this one has to.
  acl->setContentsMargins(8, 0, on_close ? 0 : 8, 0);
  acl->addWidget(actions);
  grid->addWidget(actions_cell, 0, 2);

  if (on_close) {
    // The button gets no command of its own: the press goes through the signal, so the owner's
    // action and other listeners hear it alike.
    close_button = icon_button(this, QStringLiteral("close"), {}, close_tip, 28, 11);
    connect(close_button, &PushButton::clicked, this, &InfoBar::closed);
    on_close.connect_to(this, &InfoBar::closed);
    auto* close_cell = new QWidget(this);
    auto* cl = new QHBoxLayout(close_cell);
    cl->setContentsMargins(4, 0, 8, 0);
    cl->addWidget(close_button);
    grid->addWidget(close_cell, 0, 3);
  }
}

// A bar 900 wide wraps its text at 640; at 460 and below the limit stays at 200.
int InfoBar::wrap_for_width(int width) { return std::max(200, width - 260); }

void InfoBar::set_text(const QString& text) { label->set_text(text); }

void InfoBar::resizeEvent(QResizeEvent* event) {
  // Wraps by the width in the event before the base class handles the resize.
  label->set_wraplength(wrap_for_width(event->size().width()));
  Frame::resizeEvent(event);
}

}  // namespace kelmarin
