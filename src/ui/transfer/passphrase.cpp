/*
 * Asks for the passphrase of a locked package and takes a new one for an export. An import goes
 * through passphrase_prompt(), whose default opens a PassphraseDialog and waits for its answer. An
 * export builds its two fields with passphrase_fields and later passes them to check_passphrase,
 * which warns and returns none when passphrase_problem finds a broken rule.
 */
#include "ui/transfer/passphrase.h"

#include "app/texts.h"
#include "ui/dialogs/boxes.h"
#include "ui/look/labels.h"
#include "ui/look/theme.h"
#include "ui/look/typography.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>

namespace kelmarin {

namespace {

constexpr QChar MASK = QChar(0x2022);

QLineEdit* masked_field(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setEchoMode(QLineEdit::Password);
  e->setFixedHeight(32);
  e->setFont(FONT(QStringLiteral("body")));
  // The bullet of the program's other password fields, whatever the style draws.
  e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(MASK.unicode()));
  return e;
}

class DialogPrompt final : public PassphrasePrompt {
 public:
  std::optional<QString> ask(QWidget* parent, const QString& title, const QString& message, bool allow_skip,
                             const QString& error) override {
    auto* d = new PassphraseDialog(parent, title, message, allow_skip);
    // Set before ask(), which does not return until the dialog has closed.
    if (!error.isEmpty()) d->show_error(error);
    return d->ask();
  }
};

// Not owned: whoever sets a prompt keeps it alive until it is replaced or cleared.
PassphrasePrompt* g_prompt = nullptr;

}  // namespace

int passphrase_length(const QString& text) {
  int n = 0;
  // A surrogate pair counts once: a letter and an emoji outside the 16-bit range have size 3 but
  // length 2. A lone surrogate counts as one character.
  for (qsizetype i = 0; i < text.size(); ++i, ++n)
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
  return n;
}

std::optional<QString> passphrase_problem(const QString& first, const QString& second) {
  // Tested first, so two empty fields, which do match, are refused as too short.
  if (passphrase_length(first) < PASSPHRASE_MIN_CHARS) return QStringLiteral("err_pass_short");
  if (first != second) return QStringLiteral("err_pass_mismatch");
  return std::nullopt;
}

PassphraseDialog::PassphraseDialog(QWidget* master, const QString& title, const QString& message, bool allow_skip)
    : Dialog(master, title, {.size = QStringLiteral("480x270"), .heading = title}) {
  setObjectName(QStringLiteral("passphrase_dialog"));
  body_grid->setColumnStretch(0, 1);
  auto* text = field_label(body, message, {.justify = Qt::AlignLeft, .wraplength = 430});
  text->setObjectName(QStringLiteral("message"));
  place(text, _row++, 0, QMargins(PAD, 12, PAD, 8));
  entry = masked_field(body);
  entry->setObjectName(QStringLiteral("passphrase"));
  entry->setAccessibleName(message);
  place(entry, _row++, 0, QMargins(PAD, 0, PAD, 0));
  err = caption(body, QString(), {.text_color = role("danger")});
  err->setObjectName(QStringLiteral("error"));
  place(err, _row++, 0, QMargins(PAD, 4, PAD, PAD));

  if (allow_skip) {
    PushButton* skip = add_button(T(QStringLiteral("btn_skip_pw")), [this] { _skip(); }, false, 0, true);
    skip->setObjectName(QStringLiteral("btn_skip_pw"));
  }
  add_primary_and_cancel(QStringLiteral("btn_ok"), [this] { _ok(); });
  entry->setFocus(Qt::OtherFocusReason);
  // The window manager may hand the focus elsewhere while the prompt comes up.
  after(this, 200, [this] { entry->setFocus(Qt::OtherFocusReason); });
}

void PassphraseDialog::show_error(const QString& text) {
  err->set_text(text);
  // Lets a screen reader give the error with the dialog itself.
  setAccessibleDescription(text);
}

void PassphraseDialog::_ok() {
  // Empty text is the answer of _skip, so OK on an empty field does nothing and leaves the prompt
  // open.
  if (entry->text().isEmpty()) return;
  *result_ = entry->text();
  destroy_window();
}

// Sets an optional that holds empty text, which the caller can tell from the unset one of a
// cancelled prompt.
void PassphraseDialog::_skip() {
  *result_ = QString(QLatin1String(""));
  destroy_window();
}

// The answer lives in shared storage handed to the wait, since closing destroys the dialog before
// the caller reads it.
std::optional<QString> PassphraseDialog::ask() { return wait_for(result_); }

PassphrasePrompt& passphrase_prompt() {
  static DialogPrompt dialog;
  return g_prompt ? *g_prompt : dialog;
}

void set_passphrase_prompt(PassphrasePrompt* p) { g_prompt = p; }

PassphraseFields passphrase_fields(QWidget* parent, QGridLayout* grid, int row) {
  PassphraseFields f;
  f.frame = new QWidget(parent);
  f.frame->setObjectName(QStringLiteral("passphrase_fields"));
  auto* l = new QHBoxLayout(f.frame);
  l->setContentsMargins(Dialog::PAD, 6, Dialog::PAD, 0);
  l->setSpacing(8);  // 4 px on each side of the gap
  f.first = masked_field(f.frame);
  f.first->setObjectName(QStringLiteral("pw1"));
  f.first->setPlaceholderText(T(QStringLiteral("ph_passphrase")));
  f.first->setAccessibleName(T(QStringLiteral("ph_passphrase")));
  f.second = masked_field(f.frame);
  f.second->setObjectName(QStringLiteral("pw2"));
  f.second->setPlaceholderText(T(QStringLiteral("ph_passphrase2")));
  f.second->setAccessibleName(T(QStringLiteral("ph_passphrase2")));
  l->addWidget(f.first, 1);
  l->addWidget(f.second, 1);
  grid->addWidget(f.frame, row, 0, 1, 3);
  return f;
}

std::optional<QString> check_passphrase(QWidget* win, const QLineEdit* first, const QLineEdit* second) {
  // Neither trimmed nor changed: blanks count towards the length and belong to the passphrase.
  const QString a = first->text();
  if (const std::optional<QString> key = passphrase_problem(a, second->text())) {
    show_warning(win, T(*key));
    return std::nullopt;
  }
  return a;
}

}  // namespace kelmarin
