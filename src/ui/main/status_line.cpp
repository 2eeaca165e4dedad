/*
 * Keeps the last message and its error flag apart from the label, so one set before any label is
 * attached appears on attaching.
 */
#include "ui/main/status_line.h"

#include "ui/look/kit.h"
#include "ui/look/labels.h"

namespace kelmarin {

void StatusLine::attach(Label* label) {
  label_ = label;
  show();
}

void StatusLine::set_status(const QString& text, bool error) {
  text_ = text;
  error_ = error;
  show();
}

void StatusLine::show() {
  if (!label_) return;
  label_->set_text(text_);
  label_->set_text_color(error_ ? role("danger") : role("muted"));
}

}  // namespace kelmarin
