#pragma once
// The automatic update check and the update bar. A stand-in until updates are built.
#include "ui/main/shell_part.h"

namespace kelmarin {

class Updates : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Checks for an update when one is due (at most once a day), or at once when `force`;
  // offers it in a bar.
  virtual void schedule_update_check(bool force = false) { (void)force; }
};

}  // namespace kelmarin
