#pragma once
// Own connections: the editor for new ones and the edit and delete commands. A stand-in
// until the editor is built.
#include <QString>

#include <functional>
#include <optional>

namespace kelmarin {

class WindowServices;

class OwnConnections {
 public:
  explicit OwnConnections(WindowServices& services) : services_(services) {}
  virtual ~OwnConnections() = default;

  // Opens the editor for a new own connection.
  virtual void new_connection() {}

 protected:
  WindowServices& services_;
};

}  // namespace kelmarin
