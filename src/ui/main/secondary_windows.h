#pragma once
// The secondary windows opened from the main window: settings, help, About and the
// keyboard shortcuts (each request makes a new window), the legal documents, and the
// start of the guided tour. Each opener returns once its window is shown, without waiting
// for it to close.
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
  // Ends a running tour, makes the first whole connection current when none is (so the
  // details panel is filled), lays the window out and starts the tour TOUR_DELAY_MS later.
  virtual void start_tour();

  static constexpr int TOUR_DELAY_MS = 450;
};

}  // namespace kelmarin
