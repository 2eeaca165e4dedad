#pragma once
// The secondary windows opened from the main window: settings, help, About and the
// keyboard shortcuts (each request makes a new window), the legal documents, and the
// start of the guided tour.
#include "ui/main/shell_part.h"

#include <QString>

class QWidget;

namespace kelmarin {

class SecondaryWindows : public ShellPart {
 public:
  using ShellPart::ShellPart;

  virtual void open_settings();
  virtual void open_help();
  virtual void open_about();
  virtual void open_shortcuts();
  // A legal document ("eula", "privacy" or "notices") over `master`, read anew.
  virtual void open_legal(QWidget* master, const QString& kind);
  // A stand-in until the tour is built.
  virtual void start_tour() {}
};

}  // namespace kelmarin
