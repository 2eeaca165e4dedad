#pragma once
// A question with a row of answer buttons, each standing for a key the caller chose.
#include "ui/dialogs/dialog.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kelmarin {

struct Choice {
  QString key;
  QString text;
  bool primary = false;  // accent look
};

class ChoiceDialog : public Dialog {
  Q_OBJECT
 public:
  // A modal dialog sized to its content; `heading` empty: no heading line.
  ChoiceDialog(QWidget* master, const QString& heading, const QString& message, const std::vector<Choice>& choices);

  // Opens the dialog and waits, with the event loop running, until it has closed: the key
  // of the pressed button, or nullopt for Escape, the close box, or a dialog that went
  // with its master. The dialog is gone when it returns. Timers and queued work run while
  // it waits, so a caller holds its own window in a QPointer across the call.
  std::optional<QString> ask();

  const std::optional<QString>& result() const { return *result_; }
  void _pick(const QString& key);

 private:
  std::shared_ptr<std::optional<QString>> result_ = std::make_shared<std::optional<QString>>();
  PushButton* first_primary_ = nullptr;
};

}  // namespace kelmarin
