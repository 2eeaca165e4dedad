/*
 * Builds three dialogs entirely in their constructors, each filling the body grid of its Dialog
 * base and ending with a close button that destroys the window. The help window loads plain text
 * and then styles the lines is_help_heading picks out; the about window stacks labels and a row of
 * legal links; the shortcuts window turns the ROWS table into key caps with descriptions. Texts
 * are fetched by key during construction, so an open window keeps the language it was built with.
 */
#include "ui/main/info_windows.h"

#include "app/constants.h"
#include "app/texts.h"
#include "ui/look/images.h"
#include "ui/look/labels.h"
#include "ui/look/link_button.h"
#include "ui/look/theme.h"
#include "ui/look/typography.h"
#include "ui/main/brenvik_app.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace kelmarin {

bool is_help_heading(const QString& line) {
  // Counted in code points, so a character outside the basic plane counts once and is classified
  // whole, not as two surrogates.
  const QList<uint> points = line.toUcs4();
  if (points.isEmpty() || points.size() >= 40) return false;
  bool cased = false;
  for (const uint p : points) {
    if (QChar::isLower(char32_t(p))) return false;
    if (QChar::isUpper(char32_t(p)) || QChar::isTitleCase(char32_t(p))) cased = true;
  }
  // Lines without any cased letter are refused: "F1 HELP" is a heading, "F1 Help" fails on its
  // lower-case letters, and "1. 2." has no capital to qualify.
  return cased;
}

HelpDialog::HelpDialog(BrenvikApp& app)
    : Dialog(&app, T("help_title") + QStringLiteral(" – ") + APP_NAME,
             {.size = QStringLiteral("720x660"), .resizable = true}) {
  setObjectName(QStringLiteral("help_dialog"));
  body_grid->setRowStretch(_row, 1);
  // Read-only rather than disabled: scrolling, selection, copying and screen readers work.
  text = new QTextEdit(body);
  text->setObjectName(QStringLiteral("help_text"));
  text->setReadOnly(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text->setFrameShape(QFrame::NoFrame);
  text->setStyleSheet(QStringLiteral("QTextEdit { border: none; }"));
  text->setFont(FONT(QStringLiteral("body")));
  text->setLineWrapMode(QTextEdit::WidgetWidth);
  text->setAccessibleName(T("help_title"));
  set_fill_color(text->viewport(), role("surface"));
  text->setPlainText(help_text(LANG()));
  // This cursor edits the document directly, which works although the widget is read-only for the
  // user.
  QTextCursor c(text->document());
  QTextBlockFormat heading_block;
  heading_block.setTopMargin(12);
  heading_block.setBottomMargin(2);
  QTextCharFormat heading_chars;
  heading_chars.setFont(tk_font(11, true));
  // Only formats are merged and no text is inserted or removed, so the blocks stay the same and
  // the walk can go on while it edits.
  for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
    if (!is_help_heading(b.text())) continue;
    // The selection runs from the block's start to its end without the separator, so the character
    // format covers just the heading's own text.
    c.setPosition(b.position());
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.mergeBlockFormat(heading_block);
    c.mergeCharFormat(heading_chars);
  }
  // Moves the widget's own cursor, which is separate from c, so the guide opens at its top.
  text->moveCursor(QTextCursor::Start);
  place(text, _row, 0, QMargins(PAD - 6, 14, 6, 6));
  add_button(T("btn_close"), [this] { destroy_window(); });
}

AboutDialog::AboutDialog(BrenvikApp& app) : Dialog(&app, T("m_about"), {.size = QStringLiteral("480x400")}) {
  setObjectName(QStringLiteral("about_dialog"));
  constexpr int P = PAD;
  auto* head = new QWidget(body);
  auto* hg = new QGridLayout(head);
  hg->setContentsMargins(0, 0, 0, 0);
  hg->setHorizontalSpacing(0);
  hg->setVerticalSpacing(0);
  QLabel* logo = image_label(head, logo_image(this, 64), BRAND("surface"));
  logo->setObjectName(QStringLiteral("logo"));
  hg->addWidget(logo, 0, 0, 2, 1);
  // The logo's column is 16 px wider than the logo itself, which makes the gap to the name, as the
  // grid has no spacing of its own.
  hg->setColumnMinimumWidth(0, logo->sizeHint().width() + 16);
  hg->setColumnStretch(2, 1);  // name and version stay beside the logo
  auto* name = new Label(head, APP_NAME, FONT(QStringLiteral("title")), {.justify = Qt::AlignLeft});
  hg->addWidget(name, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
  Label* version = caption(head, T("about_version", {{QStringLiteral("v"), APP_VERSION}}));
  version->setObjectName(QStringLiteral("version"));
  hg->addWidget(version, 1, 1, Qt::AlignLeft | Qt::AlignTop);
  place(head, 0, 0, QMargins(P, P + 4, P, 0));
  place(field_label(body, T("app_tagline")), 1, 0, QMargins(P, 18, P, 0), 1, Qt::AlignLeft);
  Label* rights = caption(body, T("about_copyright", {{QStringLiteral("a"), APP_AUTHOR}}));
  rights->setObjectName(QStringLiteral("rights"));
  place(rights, 2, 0, QMargins(P, 2, P, 0), 1, Qt::AlignLeft);

  auto* links = new QWidget(body);
  auto* ll = new QHBoxLayout(links);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(4);
  for (const char* kind : {"eula", "privacy", "notices"}) {
    const QString k = QString::fromLatin1(kind);
    // k is captured by value because the loop variable is gone by the time a link is clicked. It
    // serves twice: "eula" gives the text key "link_eula" and is the kind passed to open_legal.
    ll->addWidget(
        link_button(links, QStringLiteral("link_") + k, [this, &app, k] { app.parts().windows->open_legal(this, k); }));
  }
  place(links, 3, 0, QMargins(P - 8, 10, P, 0), 1, Qt::AlignLeft);
  place(caption(body, T("about_trademark"), {.wraplength = 420}), 4, 0, QMargins(P, 14, P, P), 1, Qt::AlignLeft);
  body_grid->setRowStretch(5, 1);  // spare height below the content, not between its lines
  add_button(T("btn_close"), [this] { destroy_window(); });
}

// The length is part of the type here and in the header, so adding a row means changing both. The
// arrow is not ASCII, which is why the caps are read with fromUtf8 while the text keys can use
// fromLatin1.
const std::array<std::pair<const char*, const char*>, 10> ShortcutsDialog::ROWS = {{
    {"Ctrl+F", "sc_search"},
    {"Enter", "sc_connect"},
    {"\u2193", "sc_down"},
    {"Esc", "sc_esc"},
    {"Ctrl+N", "sc_new"},
    {"Ctrl+I", "sc_import"},
    {"F5", "sc_refresh"},
    {"F10", "sc_menu"},
    {"Shift+F10", "sc_context"},
    {"F1", "sc_help"},
}};

ShortcutsDialog::ShortcutsDialog(BrenvikApp& app)
    : Dialog(&app, T("shortcuts_title"), {.size = QStringLiteral("480x520"), .heading = T("shortcuts_title")}) {
  setObjectName(QStringLiteral("shortcuts_dialog"));
  body_grid->setColumnStretch(1, 1);
  int r = _row;
  for (const auto& [cap, key] : ROWS) {
    // The first row gets 14 px above it and the later ones 3. Both cells of a row use the same
    // value, otherwise cap and description would not line up.
    const int top = r == _row ? 14 : 3;
    auto* cap_box = new Frame(body, {.fg_color = role("surface_alt"), .corner_radius = 4});
    // The fixed size gives every cap the same box, from "F1" to "Shift+F10", so the descriptions
    // start at one common edge.
    cap_box->setFixedSize(88, 26);
    auto* cl = new QHBoxLayout(cap_box);
    cl->setContentsMargins(0, 0, 0, 0);
    auto* keycap = new Label(cap_box, QString::fromUtf8(cap), FONT(QStringLiteral("caption"), 0, true),
                             {.text_color = role("text")});
    keycap->setObjectName(QStringLiteral("keycap"));
    cl->addWidget(keycap, 0, Qt::AlignCenter);
    place(cap_box, r, 0, QMargins(PAD, top, 14, 3), 1, Qt::AlignLeft);
    Label* text = field_label(body, T(QString::fromLatin1(key)));
    text->setObjectName(QStringLiteral("description"));
    // r moves on only here, after the cap has been placed in the same row.
    place(text, r++, 1, QMargins(0, top, PAD, 3));
  }
  add_button(T("btn_close"), [this] { destroy_window(); });
}

}  // namespace kelmarin
