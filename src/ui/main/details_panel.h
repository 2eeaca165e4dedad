#pragma once
// The details panel beside the list (logon, VPN and shortcut tabs). A stand-in until the
// panel is built.
#include <QString>

#include <functional>
#include <optional>

namespace kelmarin {

class WindowServices;

class DetailsPanel {
 public:
  explicit DetailsPanel(WindowServices& services) : services_(services) {}
  virtual ~DetailsPanel() = default;

  // Converts profiles kept in the older one-login layout; saves when anything changed.
  virtual void migrate_profiles() {}

 protected:
  WindowServices& services_;
};

}  // namespace kelmarin
