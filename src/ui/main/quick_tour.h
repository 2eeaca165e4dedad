#pragma once
// The guided tour of the main window. A stand-in until the tour is built.
#include "ui/main/shell_part.h"

namespace kelmarin {

class QuickTour : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // True while the tour is showing.
  virtual bool running() const { return false; }
  // Moves the highlight and the card to where the current step is now.
  virtual void reposition() {}
};

}  // namespace kelmarin
