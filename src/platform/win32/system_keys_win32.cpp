// The release of F10 is taken out of the message stream before the window procedure, so
// the default handling never starts the window menu's keyboard loop.
#include "platform/system_keys.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <windows.h>

namespace kelmarin::platform {

namespace {

class F10Release : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "windows_generic_MSG" || !message) return false;
    const MSG* msg = static_cast<const MSG*>(message);
    return msg->message == WM_SYSKEYUP && msg->wParam == VK_F10;
  }
};

}  // namespace

void keep_f10_from_window_menu() {
  static F10Release filter;
  static bool installed = false;
  QCoreApplication* app = QCoreApplication::instance();
  if (installed || !app) return;
  app->installNativeEventFilter(&filter);
  installed = true;
}

}  // namespace kelmarin::platform
