#pragma once
// Connect: opens SAP GUI for a connection and login. A stand-in until Connect is built.
#include "ui/main/shell_part.h"

#include <QString>

#include <optional>

namespace kelmarin {

class ConnectFlow : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Connects `cid` with `lid` (none: its default login), showing that pair first; without
  // a connection id, the pair the details panel shows, with what its fields hold.
  virtual void connect(const std::optional<QString>& cid = std::nullopt,
                       const std::optional<QString>& lid = std::nullopt) {}
};

}  // namespace kelmarin
