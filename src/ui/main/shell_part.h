#pragma once
// The base of every subsystem the main window owns: it is made with the window's services
// and keeps them for its life.
namespace kelmarin {

class WindowServices;

class ShellPart {
 public:
  explicit ShellPart(WindowServices& services) : services_(services) {}
  ShellPart(const ShellPart&) = delete;
  ShellPart& operator=(const ShellPart&) = delete;
  virtual ~ShellPart() = default;

 protected:
  WindowServices& services_;
};

}  // namespace kelmarin
