#pragma once
// The user's light or dark choice for programs, as the operating system keeps it, and the
// system's word that it changed.
#include <functional>
#include <memory>
#include <optional>

namespace kelmarin::platform {

// True when the user's setting asks programs for the light appearance. Windows keeps it
// per user; a missing or unreadable value counts as light. Other systems answer light.
bool apps_use_light_theme();

// Replaces the answer for the rest of the run (nullopt restores the system's); for tests.
void override_apps_use_light_theme(std::optional<bool> light);

// Runs `on_change` each time the system tells its programs that the colour setting
// changed (on Windows the setting-change broadcast for "ImmersiveColorSet"), on the thread
// that subscribed first, which must pump window messages: the UI thread. The subscription
// lasts as long as the returned handle. Other systems never tell.
[[nodiscard]] std::shared_ptr<void> on_appearance_setting_changed(std::function<void()> on_change);

// Runs every subscriber now: what the system's listener does; tests may call it too.
void appearance_setting_changed();

}  // namespace kelmarin::platform
