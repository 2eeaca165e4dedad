// Without a system setting to read, the light appearance is the answer, and no word of a
// change ever comes.
namespace kelmarin::platform {

bool system_apps_use_light_theme() { return true; }

void start_appearance_listener() {}

}  // namespace kelmarin::platform
