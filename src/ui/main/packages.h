#pragma once
// Connection packages: import of a package file and export of the selection. A stand-in
// until the transfer dialogs are built.
#include <QString>

#include <functional>
#include <optional>

namespace kelmarin {

class WindowServices;

class Packages {
 public:
  explicit Packages(WindowServices& services) : services_(services) {}
  virtual ~Packages() = default;

  // Imports a package; without a path the user picks the file first.
  virtual void import_file(const std::optional<QString>& path = std::nullopt) {}
  // Exports the selected connection or folder, everything when nothing is selected.
  virtual void export_selection() {}

 protected:
  WindowServices& services_;
};

}  // namespace kelmarin
