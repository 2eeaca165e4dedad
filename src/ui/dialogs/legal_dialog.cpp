/*
 * Shows one legal text, looked up by kind and loaded while the window is being built, in a
 * frameless text field that fills the dialog. The field scrolls itself, so the dialog's own scroll
 * option stays off, and the single footer button ends the window through destroy_window().
 */
#include "ui/dialogs/legal_dialog.h"

#include "app/constants.h"
#include "app/legal_text.h"
#include "app/texts.h"
#include "ui/look/theme.h"
#include "ui/look/typography.h"

#include <QGridLayout>
#include <QPlainTextEdit>

namespace kelmarin {

LegalDialog::LegalDialog(QWidget* master, const QString& kind, const QString& folder)
    : Dialog(master, T(legal_title_key(kind)), Options{.size = QStringLiteral("720x640"), .resizable = true}) {
  // No heading is passed, so the text takes row 0; the stretch hands it the height gained when the
  // window grows.
  body_grid->setRowStretch(0, 1);
  text = new QPlainTextEdit(body);
  text->setObjectName(QStringLiteral("legal_text"));
  text->setFont(FONT(QStringLiteral("body")));
  text->setFrameShape(QFrame::NoFrame);
  text->setWordWrapMode(QTextOption::WordWrap);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The text lies on the window's own surface, not in an input field.
  text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: none; }")
                          .arg(mode_color(BRAND("surface")), mode_color(BRAND("text"))));
  text->setPlainText(legal_text(kind, folder));
  text->setReadOnly(true);
  // setReadOnly resets these flags, so keyboard selection has to be switched on after it.
  text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text->setAccessibleName(windowTitle());
  place(text, 0, 0, QMargins(PAD - 6, 14, 6, 6));
  add_button(T(QStringLiteral("btn_close")), [this] { destroy_window(); });
}

}  // namespace kelmarin
