#pragma once
// The main menu of the command bar. A stand-in until the menus are built.
#include <QString>

#include <functional>
#include <optional>

namespace kelmarin {

class WindowServices;

class MainMenu {
 public:
  explicit MainMenu(WindowServices& services) : services_(services) {}
  virtual ~MainMenu() = default;

  virtual void open_main_menu() {}

 protected:
  WindowServices& services_;
};

}  // namespace kelmarin
