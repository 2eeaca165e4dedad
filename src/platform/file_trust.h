#pragma once
// Whether a file or folder can be trusted not to have been planted or changed by another
// user of the machine.
#include <QString>

namespace kelmarin::platform {

class FileTrust {
 public:
  virtual ~FileTrust() = default;
  // True when `path` is owned by the current user, the Administrators group or SYSTEM and
  // no one else may write to it, rename it or change its permissions. False when unsure.
  virtual bool owned_and_protected(const QString& path) const = 0;
};

// The check of this system (Windows: owner and access list; elsewhere it accepts).
const FileTrust& system_file_trust();

}  // namespace kelmarin::platform
