/*
 * Answers whether programs should look light, with an override taking precedence over the system,
 * and passes setting changes on to subscribers. The list holds weak pointers, so dropping the
 * returned handle ends a subscription and the next notice clears its entry.
 */
#include "platform/appearance.h"

#include <vector>

namespace kelmarin::platform {

bool system_apps_use_light_theme();  // win32/ or stub/
void start_appearance_listener();    // win32/ or stub/: once, on the first subscription

namespace {
std::optional<bool>& override_value() {
  static std::optional<bool> value;
  return value;
}

struct Subscriber {
  std::function<void()> fn;
};
std::vector<std::weak_ptr<Subscriber>>& subscribers() {
  static std::vector<std::weak_ptr<Subscriber>> list;
  return list;
}
}  // namespace

bool apps_use_light_theme() {
  if (override_value()) return *override_value();
  return system_apps_use_light_theme();
}

void override_apps_use_light_theme(std::optional<bool> light) { override_value() = light; }

std::shared_ptr<void> on_appearance_setting_changed(std::function<void()> on_change) {
  static bool started = false;
  if (!started) {
    // Set before the call, so the listener is not started twice.
    started = true;
    start_appearance_listener();
  }
  auto s = std::make_shared<Subscriber>(Subscriber{std::move(on_change)});
  subscribers().push_back(s);
  return s;
}

void appearance_setting_changed() {
  // A snapshot: a subscriber may subscribe or unsubscribe while it runs.
  std::vector<std::shared_ptr<Subscriber>> live;
  auto& list = subscribers();
  std::erase_if(list, [](const auto& w) { return w.expired(); });
  for (const auto& w : list)
    if (auto s = w.lock()) live.push_back(std::move(s));
  // The strong references in the snapshot keep each subscriber alive until the loop ends, even if
  // its handle is dropped meanwhile.
  for (const auto& s : live)
    if (s->fn) s->fn();
}

}  // namespace kelmarin::platform
