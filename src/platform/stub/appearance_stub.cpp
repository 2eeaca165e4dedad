// Without a system setting to read, the light appearance is the answer.
namespace kelmarin::platform {

bool system_apps_use_light_theme() { return true; }

}  // namespace kelmarin::platform
