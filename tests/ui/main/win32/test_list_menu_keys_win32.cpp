// The Menu key and Shift+F10 typed on the real keyboard input of Windows: the system sends
// the key and, from its default handling, a context-menu message of its own; the selected
// row's menu opens once. Every wait has an end, so a key that never arrives fails the test
// instead of holding it.
#include "ui/main/list_menu_fixture.h"

#include "ui/dialogs/popup_menu.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <windows.h>

namespace kelmarin {
namespace {

// Counts the menus that were shown.
class MenuCounter : public QObject {
 public:
  int shown = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<PopupMenu*>(watched)) ++shown;
    return false;
  }
};

void key(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof(INPUT));
}

// Ends a test that is held: a key the system takes for its own (F10 alone starts the
// window menu's keyboard loop) keeps the thread inside one event dispatch for good. After
// `ms` it types Escape, which leaves such a loop; if that does not free the test either,
// the process ends with a message rather than waiting for the suite's time-out.
class Watchdog {
 public:
  explicit Watchdog(int ms)
      : thread_([this, ms] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (done_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; })) return;
          fired_ = true;
          for (int i = 0; i < 2; ++i) {
            key(VK_ESCAPE, false);
            key(VK_ESCAPE, true);
          }
          if (done_cv_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) return;
          std::fputs("the menu key test is held inside a loop of the system's; ended\n", stderr);
          std::_Exit(3);
        }) {}
  ~Watchdog() {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }
  bool fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::atomic<bool> fired_ = false;
  std::thread thread_;
};

// Lets the event loop run for `ms`, or until `done` holds.
template <typename F>
bool wait_until(F done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QTest::qWait(10);
  return done();
}

struct MenuKeysWin32 : test::ListWindowTest {
  void SetUp() override {
    ListWindowTest::SetUp();
    qApp->installEventFilter(&counter);
  }
  void TearDown() override {
    qApp->removeEventFilter(&counter);
    ListWindowTest::TearDown();
  }
  // The window in front with the list focused and `id` selected.
  void focus_row(const QString& id) {
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    SetForegroundWindow(hwnd);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == hwnd && window->isActiveWindow(); }, 3000));
    tree()->setFocus(Qt::OtherFocusReason);
    tree()->selectionModel()->setCurrentIndex(at(id), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree()->scrollTo(at(id));
    ASSERT_TRUE(wait_until([&] { return tree()->hasFocus(); }, 3000));
  }
  MenuCounter counter;
};

TEST_F(MenuKeysWin32, MenuKeyAndShiftF10OpenTheRowsMenuOnce) {
  const Watchdog watchdog(30000);
  open_list(20);
  const struct {
    const char* name;
    std::vector<WORD> keys;
  } cases[] = {{"Menu key", {VK_APPS}}, {"Shift+F10", {VK_SHIFT, VK_F10}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    focus_row("C|A|z");
    counter.shown = 0;
    for (WORD vk : c.keys) key(vk, false);
    for (auto it = c.keys.rbegin(); it != c.keys.rend(); ++it) key(*it, true);
    EXPECT_TRUE(wait_until([&] { return counter.shown > 0; }, 3000));
    // The system's own context-menu message comes after the key: give it time to arrive.
    QTest::qWait(300);
    EXPECT_EQ(counter.shown, 1);
    ASSERT_TRUE(popup());
    EXPECT_TRUE(popup()->isVisible());
    window->popups().close_popup();
    clock.advance(1);
    ASSERT_TRUE(wait_until([&] { return !popup(); }, 1000));
  }
  EXPECT_FALSE(watchdog.fired());
}

}  // namespace
}  // namespace kelmarin
