#pragma once
// The base of every subsystem the main window owns: it is made with the window's services
// and keeps them for its life. Every part is enrolled with the window's parts, so a
// rebuild of the window reaches each one, also those added later, through the two hooks.
#include <memory>
#include <vector>

namespace kelmarin {

class WindowServices;
class ShellPart;

// The parts made with one window, in the order they were made.
using PartRoll = std::vector<ShellPart*>;

class ShellPart {
 public:
  explicit ShellPart(WindowServices& services);
  ShellPart(const ShellPart&) = delete;
  ShellPart& operator=(const ShellPart&) = delete;
  virtual ~ShellPart();

  // The window is about to build every widget inside it again: its old widgets are hidden
  // and deleted once the events in hand are done. Drop every pointer to them (they must
  // not be used nor deleted any more) and end what runs on them. Runs on every part before
  // the first widget goes.
  virtual void before_rebuild() {}
  // The new widgets stand and the list has been reloaded.
  virtual void after_rebuild() {}

 protected:
  WindowServices& services_;

 private:
  std::weak_ptr<PartRoll> roll_;
};

}  // namespace kelmarin
