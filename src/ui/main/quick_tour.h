#pragma once
// The guided tour of the main window. A stand-in until the tour is built.
#include "ui/main/shell_part.h"

namespace kelmarin {

class QuickTour : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Starts a new tour at its first step.
  virtual void start() {}
  // Ends the tour and records it as done; harmless when none runs.
  virtual void close() {}
  // True while the tour is showing.
  virtual bool running() const { return false; }
  // Moves the highlight and the card to where the current step is now.
  virtual void reposition() {}
};

}  // namespace kelmarin
