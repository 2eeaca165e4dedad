/*
 * Stands in for the window chrome and the light-theme answer, each for an object's lifetime.
 */
#include "platform/fake/fake_window_chrome.h"

#include "platform/appearance.h"

namespace kelmarin::platform::fake {

FakeWindowChrome::FakeWindowChrome() : before_(replace_window_chrome(this)) {}
FakeWindowChrome::~FakeWindowChrome() { replace_window_chrome(before_); }

long FakeWindowChrome::set_attribute(quintptr handle, int attribute, qint32 value) {
  calls.push_back({handle, attribute, value});
  return results.value(attribute, 0);
}

ScopedAppsUseLightTheme::ScopedAppsUseLightTheme(bool light) { override_apps_use_light_theme(light); }
// Clears the override instead of restoring an earlier one, so an inner scope also ends the outer
// one's.
ScopedAppsUseLightTheme::~ScopedAppsUseLightTheme() { override_apps_use_light_theme(std::nullopt); }

}  // namespace kelmarin::platform::fake
