#pragma once
// The main menu of the command bar. A stand-in until the menus are built.
#include "ui/main/shell_part.h"

namespace kelmarin {

class MainMenu : public ShellPart {
 public:
  using ShellPart::ShellPart;

  virtual void open_main_menu() {}
};

}  // namespace kelmarin
