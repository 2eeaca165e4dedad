#pragma once
// The guided tour of the main window. A stand-in until the tour is built: it only keeps
// whether a tour runs and records a closed one as done.
#include "ui/main/shell_part.h"

namespace kelmarin {

class QuickTour : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Shows the first step over the main window as it is now.
  virtual void start() { running_ = true; }
  // Ends the tour (nothing when none runs): the highlight and the card go, `tour_done` is
  // stored and the data file saved.
  virtual void close();
  // True while the tour is showing.
  virtual bool running() const { return running_; }
  // Moves the highlight and the card to where the current step is now.
  virtual void reposition() {}

 private:
  bool running_ = false;
};

}  // namespace kelmarin
