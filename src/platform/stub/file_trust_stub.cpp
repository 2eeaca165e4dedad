// Elsewhere than on Windows there is no older installation folder to guard.
#include "platform/file_trust.h"

namespace kelmarin::platform {

namespace {
class AcceptAll final : public FileTrust {
 public:
  bool owned_and_protected(const QString&) const override { return true; }
};
}  // namespace

const FileTrust& system_file_trust() {
  static const AcceptAll trust;
  return trust;
}

}  // namespace kelmarin::platform
