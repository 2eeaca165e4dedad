#pragma once
// The guided tour of the main window. A stand-in until the tour is built.
#include <QString>

#include <functional>
#include <optional>

namespace kelmarin {

class WindowServices;

class QuickTour {
 public:
  explicit QuickTour(WindowServices& services) : services_(services) {}
  virtual ~QuickTour() = default;

  // True while the tour is showing.
  virtual bool running() const { return false; }
  // Moves the highlight and the card to where the current step is now.
  virtual void reposition() {}

 protected:
  WindowServices& services_;
};

}  // namespace kelmarin
