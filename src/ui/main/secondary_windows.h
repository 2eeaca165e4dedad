#pragma once
// The secondary windows opened from the main window (settings, help) and the start of the
// guided tour. A stand-in until they are built.
#include "ui/main/shell_part.h"

namespace kelmarin {

class SecondaryWindows : public ShellPart {
 public:
  using ShellPart::ShellPart;

  virtual void open_help() {}
  virtual void open_settings() {}
  virtual void start_tour() {}
};

}  // namespace kelmarin
