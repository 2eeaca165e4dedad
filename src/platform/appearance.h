#pragma once
// The user's light or dark choice for programs, as the operating system keeps it.
#include <optional>

namespace kelmarin::platform {

// True when the user's setting asks programs for the light appearance. Windows keeps it
// per user; a missing or unreadable value counts as light. Other systems answer light.
bool apps_use_light_theme();

// Replaces the answer for the rest of the run (nullopt restores the system's); for tests.
void override_apps_use_light_theme(std::optional<bool> light);

}  // namespace kelmarin::platform
