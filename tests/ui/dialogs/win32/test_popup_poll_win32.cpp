// The menu's mouse poll against the real system-wide button state: a menu opened by a
// right press that is still held stays open; after the release, a press on the desktop
// closes it at the next poll.
#include "platform/mouse.h"
#include "ui/dialogs/popup_menu.h"
#include "ui/look/kit.h"
#include "ui/look/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <windows.h>

namespace kelmarin {
namespace {

void send_button(DWORD flags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  ASSERT_EQ(SendInput(1, &in, sizeof(INPUT)), 1u);
}

// Lets the event loop and the menu's timers run for `ms`; true when the menu went.
bool closes_within(const QPointer<PopupMenu>& menu, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QTest::qWait(10);
    if (!menu || menu->is_closed()) return true;
  }
  return !menu || menu->is_closed();
}

TEST(PopupPollWin32, HeldPressStaysANewPressOnTheDesktopCloses) {
  apply_brand_theme();
  ASSERT_FALSE(manual_clock());
  QWidget master;
  master.setGeometry(100, 100, 400, 300);
  master.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&master));

  SetCursorPos(200, 200);
  send_button(MOUSEEVENTF_RIGHTDOWN);
  QTest::qWait(20);
  ASSERT_EQ(platform::mouse_buttons_down(), true);
  QPointer<PopupMenu> menu =
      new PopupMenu(&master, {PopupItem{.label = "Open"}, PopupItem{.label = "Copy"}}, QPoint(200, 200));
  // The first polls see the button that opened the menu: no new press.
  EXPECT_FALSE(closes_within(menu, PopupMenu::POLL_START_MS + 2 * PopupMenu::POLL_MS));
  send_button(MOUSEEVENTF_RIGHTUP);
  EXPECT_FALSE(closes_within(menu, 2 * PopupMenu::POLL_MS)) << "a release is no press";

  SetCursorPos(1200, 1000);  // the desktop, away from the program's windows
  send_button(MOUSEEVENTF_LEFTDOWN);
  const bool closed = closes_within(menu, 3 * PopupMenu::POLL_MS);
  send_button(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace kelmarin
