#pragma once
// Test double of the title-bar attributes: records every call and answers from a table.
#include "platform/window_chrome.h"

#include <QMap>
#include <QVector>

namespace kelmarin::platform::fake {

class FakeWindowChrome final : public WindowChrome {
 public:
  struct Call {
    quintptr handle;
    int attribute;
    qint32 value;
    bool operator==(const Call&) const = default;
  };

  // Puts itself in place for its lifetime.
  FakeWindowChrome();
  ~FakeWindowChrome() override;

  bool supported() const override { return supported_; }
  long set_attribute(quintptr handle, int attribute, qint32 value) override;

  QVector<Call> calls;
  QMap<int, long> results;  // result per attribute; 0 when absent
  bool supported_ = true;

 private:
  WindowChrome* before_;
};

// Sets the system's light/dark answer for its lifetime.
class ScopedAppsUseLightTheme {
 public:
  explicit ScopedAppsUseLightTheme(bool light);
  ~ScopedAppsUseLightTheme();
};

}  // namespace kelmarin::platform::fake
