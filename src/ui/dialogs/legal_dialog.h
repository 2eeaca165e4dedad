#pragma once
// A legal document (licence agreement, privacy policy or open-source notices) in a
// resizable read-only viewer over the window that asked for it. Modal; the caller does not
// wait for it.
#include "app/paths.h"
#include "ui/dialogs/dialog.h"

#include <QString>

class QPlainTextEdit;

namespace kelmarin {

class LegalDialog : public Dialog {
  Q_OBJECT
 public:
  // `kind` is "eula", "privacy" or "notices"; the text is read from `folder` now.
  LegalDialog(QWidget* master, const QString& kind, const QString& folder = LEGAL_DIR());

  // Read-only but not disabled, so that it scrolls, selects, copies and reads aloud.
  QPlainTextEdit* text = nullptr;
};

}  // namespace kelmarin
