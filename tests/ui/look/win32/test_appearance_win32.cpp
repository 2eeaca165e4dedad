// Under Windows (and Wine) the kit's theme follows the system's colour setting when the
// setting-change broadcast arrives: at once, with no timer in between.
#include "platform/appearance.h"
#include "ui/look/theme.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include <windows.h>

namespace kelmarin {
namespace {

const wchar_t* const PERSONALIZE = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void set_light(bool light) {
  const DWORD v = light ? 1 : 0;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, PERSONALIZE, L"AppsUseLightTheme", REG_DWORD, &v, sizeof v),
            ERROR_SUCCESS);
}

void broadcast(const wchar_t* area) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area), SMTO_ABORTIFHUNG, 2000,
                      &result);
}

TEST(AppearanceWin32, SettingChangeBroadcastSwitchesTheTheme) {
  apply_brand_theme();
  platform::override_apps_use_light_theme(std::nullopt);  // the registry's answer
  set_light(true);
  set_appearance_mode(QStringLiteral("system"));
  ASSERT_FALSE(is_dark());
  int switched = 0;
  auto conn = QObject::connect(&theme_notifier(), &ThemeNotifier::appearance_changed, [&] { ++switched; });

  set_light(false);
  broadcast(L"Policy");  // another setting: nothing is read
  EXPECT_FALSE(is_dark());
  broadcast(L"ImmersiveColorSet");
  EXPECT_TRUE(is_dark());
  EXPECT_EQ(switched, 1);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(BRAND("bg").dark));

  set_light(true);
  broadcast(L"ImmersiveColorSet");
  EXPECT_FALSE(is_dark());
  EXPECT_EQ(switched, 2);
  QObject::disconnect(conn);
  set_appearance_mode(QStringLiteral("light"));
}

}  // namespace
}  // namespace kelmarin
