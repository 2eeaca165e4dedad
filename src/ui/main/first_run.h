#pragma once
// First run: whether the welcome is due, the acceptance of the licence terms, and the
// welcome dialog itself.
#include "ui/first_run/welcome_dialog.h"
#include "ui/main/shell_part.h"

#include <QPointer>

#include <functional>

namespace kelmarin {

class FirstRun : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // True when the welcome was never completed or the terms are not accepted.
  virtual bool needs_welcome();
  // True when the terms of the current version are accepted (setting or installer).
  virtual bool eula_accepted();
  // Opens the welcome dialog over the main window; `closed` runs once it has gone, with
  // whether the user chose the tour.
  virtual void show_welcome(std::function<void(bool start_tour)> closed);

  // The open welcome dialog, or none.
  WelcomeDialog* welcome() const { return welcome_; }

 private:
  QPointer<WelcomeDialog> welcome_;
};

}  // namespace kelmarin
