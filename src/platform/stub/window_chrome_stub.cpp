// Other systems draw their own title bars: nothing to set.
#include "platform/window_chrome.h"

namespace kelmarin::platform {

namespace {
class StubChrome final : public WindowChrome {
 public:
  bool supported() const override { return false; }
  long set_attribute(quintptr, int, qint32) override { return -1; }
};
}  // namespace

WindowChrome& system_window_chrome() {
  static StubChrome chrome;
  return chrome;
}

}  // namespace kelmarin::platform
