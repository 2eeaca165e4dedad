/*
 * Builds the message and one footer button per choice; a press stores that choice's key in the
 * shared result before closing, and any other way of closing leaves it empty.
 */
#include "ui/dialogs/choice_dialog.h"

#include "app/texts.h"
#include "ui/look/labels.h"

#include <QGridLayout>
#include <QPointer>

namespace kelmarin {

ChoiceDialog::ChoiceDialog(QWidget* master, const QString& heading, const QString& message,
                           const std::vector<Choice>& choices)
    : Dialog(master, T("app_title"), {.heading = heading}) {
  setAccessibleDescription(message);
  auto* text = field_label(body, message, {.justify = Qt::AlignLeft, .wraplength = 470});
  text->setObjectName(QStringLiteral("message"));
  place(text, _row, 0, QMargins(PAD, 12, PAD, PAD));
  ++_row;
  for (const Choice& c : choices) {
    // The handler copies the key, as the caller's list may be gone when it runs.
    PushButton* b = add_button(
        c.text, [this, key = c.key] { _pick(key); }, c.primary);
    b->setObjectName(QStringLiteral("choice_") + c.key);
    if (c.primary && !first_primary_) first_primary_ = b;
  }
  // Of several primary choices the first takes the focus, so Enter clicks it.
  if (first_primary_) first_primary_->setFocus(Qt::OtherFocusReason);
}

void ChoiceDialog::_pick(const QString& key) {
  *result_ = key;
  destroy_window();
}

std::optional<QString> ChoiceDialog::ask() { return wait_for(result_); }

}  // namespace kelmarin
