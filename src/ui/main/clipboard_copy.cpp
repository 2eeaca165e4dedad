/*
 * Puts text on the clipboard and reports the result in the status line. A secret also leaves a
 * token, a remembered text and a timer. The timer or the closing window later empties the
 * clipboard, but only if it still holds exactly that text, so anything copied since survives.
 */
#include "ui/main/clipboard_copy.h"

#include "app/constants.h"
#include "app/texts.h"
#include "platform/clipboard_privacy.h"
#include "ui/main/status_line.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kelmarin {

namespace {
void put_empty_text() {
  if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(QString());
}
bool holds(const QString& text) {
  QClipboard* cb = QGuiApplication::clipboard();
  if (!cb) return false;
  const QMimeData* data = cb->mimeData();
  return data && data->hasText() && data->text() == text;
}
}  // namespace

void ClipboardCopy::copy(const QString& text, const QString& what, bool secret) {
  if (text.isEmpty()) {
    status_.set_status(T(QStringLiteral("st_empty"), {{QStringLiteral("w"), what}}), true);
    return;
  }
  QClipboard* cb = QGuiApplication::clipboard();
  if (!cb) return;
  // A false return from the secret route falls through to the plain setText, so the text is still
  // copied.
  if (!secret || !platform::copy_secret_text(text)) cb->setText(text);
  if (!secret) {
    status_.set_status(T(QStringLiteral("st_copied"), {{QStringLiteral("w"), what}}));
    return;
  }
  // Plain copies skip this part, so an earlier secret's timer keeps running and finds different
  // text.
  const int token = ++token_;
  pending_text_ = text;
  pending_.cancel();
  pending_ = after(owner_, CLIPBOARD_CLEAR_SEC * 1000, [this, token, text] { clear_clipboard(token, text); });
  status_.set_status(T(QStringLiteral("st_copied_secret"),
                       {{QStringLiteral("w"), what}, {QStringLiteral("s"), QString::number(CLIPBOARD_CLEAR_SEC)}}));
}

void ClipboardCopy::clear_clipboard(int token, const QString& text) {
  if (token != token_) return;
  if (holds(text)) put_empty_text();
  pending_text_.clear();
}

// An inactive timer means no secret is waiting, so the clipboard stays untouched.
void ClipboardCopy::clear_pending() {
  if (!pending_.active()) return;
  pending_.cancel();
  if (holds(pending_text_)) put_empty_text();
  pending_text_.clear();
}

}  // namespace kelmarin
