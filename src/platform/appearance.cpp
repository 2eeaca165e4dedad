#include "platform/appearance.h"

namespace kelmarin::platform {

bool system_apps_use_light_theme();  // win32/ or stub/

namespace {
std::optional<bool>& override_value() {
  static std::optional<bool> value;
  return value;
}
}  // namespace

bool apps_use_light_theme() {
  if (override_value()) return *override_value();
  return system_apps_use_light_theme();
}

void override_apps_use_light_theme(std::optional<bool> light) { override_value() = light; }

}  // namespace kelmarin::platform
