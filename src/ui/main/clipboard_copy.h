#pragma once
// Copying to the clipboard with a report in the status line. A copied secret carries the
// system's marks that keep it out of the clipboard history and is cleared again after
// CLIPBOARD_CLEAR_SEC seconds, or when the window closes, if it is still there then. Only
// the latest secret is cleared: each secret copy takes a new token and an older timer
// whose token is no longer current does nothing.
#include "ui/look/kit.h"

#include <QString>

class QObject;

namespace kelmarin {

class StatusLine;

class ClipboardCopy {
 public:
  // Timers belong to `owner`; messages go to `status`.
  ClipboardCopy(QObject* owner, StatusLine& status) : owner_(owner), status_(status) {}

  void copy(const QString& text, const QString& what, bool secret = false);
  // The timer's step: clears the clipboard when `token` is still current and the
  // clipboard holds exactly `text`. Clipboard errors are ignored.
  void clear_clipboard(int token, const QString& text);
  // At close: clears the latest secret whose clearing is still pending if the clipboard
  // still holds it, so it does not outlive the program.
  void clear_pending();

  int token() const { return token_; }
  bool clearing_pending() const { return pending_.active(); }

 private:
  QObject* owner_;
  StatusLine& status_;
  int token_ = 0;
  QString pending_text_;
  Pending pending_;
};

}  // namespace kelmarin
