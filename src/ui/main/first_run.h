#pragma once
// First run: the welcome dialog with the licence terms. A stand-in until it is built:
// nothing asks for a welcome yet.
#include "ui/main/shell_part.h"

#include <functional>

namespace kelmarin {

class FirstRun : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // True when the welcome was never completed or the terms are not accepted.
  virtual bool needs_welcome() { return false; }
  // True when the terms of the current version are accepted.
  virtual bool eula_accepted() { return true; }
  // Opens the welcome dialog; `closed` runs once it has gone, with whether the user chose
  // the tour.
  virtual void show_welcome(std::function<void(bool start_tour)> closed) {
    if (closed) closed(false);
  }
};

}  // namespace kelmarin
