#pragma once
// The lock passphrase of connection packages: the prompt that asks for it when a package is
// imported, the pair of fields in which an export chooses one, and the rule it must meet.
#include "ui/dialogs/dialog.h"

#include <QString>

#include <memory>
#include <optional>

class QGridLayout;
class QLineEdit;

namespace kelmarin {

class Label;

// A passphrase for locking needs at least this many characters (code points, not bytes or
// UTF-16 units).
inline constexpr int PASSPHRASE_MIN_CHARS = 6;

// The number of characters of `text` as the user sees them typed: code points.
int passphrase_length(const QString& text);
// The key of the text that refuses the pair (err_pass_short, err_pass_mismatch), or none
// when it passes. Only the first field's length counts; the first failing rule is given.
std::optional<QString> passphrase_problem(const QString& first, const QString& second);

// The prompt: the message, a masked field and an error line; OK, Cancel and, when allowed,
// "Continue without passwords".
class PassphraseDialog : public Dialog {
  Q_OBJECT
 public:
  PassphraseDialog(QWidget* master, const QString& title, const QString& message, bool allow_skip = false);

  // Opens the prompt and waits, with the event loop running, until it has closed: the
  // passphrase exactly as typed (OK or Enter with a non-empty field), empty text (continue
  // without passwords), or none (Cancel, Escape, the close box). The dialog is gone when
  // it returns.
  std::optional<QString> ask();
  // Shows `text` in the error line; may come before ask().
  void show_error(const QString& text);

  const std::optional<QString>& result() const { return *result_; }
  void _ok();
  void _skip();

  QLineEdit* entry = nullptr;
  Label* err = nullptr;

 private:
  std::shared_ptr<std::optional<QString>> result_ = std::make_shared<std::optional<QString>>();
};

// How the import asks for a passphrase; tests put a scripted one in place.
class PassphrasePrompt {
 public:
  virtual ~PassphrasePrompt() = default;
  // A new prompt over `parent` showing `error` (empty: none) in its error line; the answer
  // as PassphraseDialog::ask gives it.
  virtual std::optional<QString> ask(QWidget* parent, const QString& title, const QString& message, bool allow_skip,
                                     const QString& error) = 0;
};
// The prompt in use: PassphraseDialog unless a test has put another in place.
PassphrasePrompt& passphrase_prompt();
// Puts `p` in place; nullptr restores the dialog.
void set_passphrase_prompt(PassphrasePrompt* p);

// The two masked fields of an export, side by side with equal widths, at `row` of `grid`
// spanning three columns.
struct PassphraseFields {
  QWidget* frame = nullptr;
  QLineEdit* first = nullptr;
  QLineEdit* second = nullptr;
};
PassphraseFields passphrase_fields(QWidget* parent, QGridLayout* grid, int row);

// The passphrase of the two fields, or none after a warning box over `win` that says which
// rule it breaks. The fields and the window stay as they are.
std::optional<QString> check_passphrase(QWidget* win, const QLineEdit* first, const QLineEdit* second);

}  // namespace kelmarin
