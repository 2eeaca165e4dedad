// Renders the settings, connection editor, help, About and shortcut windows, light and
// dark, at 100 % and 200 %, into build/<preset>/gallery/ for a person to look at.
#include "shots.h"
#include "shell_fixture.h"

#include "ui/look/scroll_area.h"
#include "ui/look/theme.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/info_windows.h"
#include "ui/main/settings_dialog.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace kelmarin::test {
namespace {

// The pause comes before the shot because a changed text asks for its new layout through the event
// loop. mkpath also succeeds when the folder is already there, so calling it for each shot does no
// harm.
void save_shot(QWidget* w, const QString& name) {
  const QString dir = binary_dir() + "/gallery";
  QDir().mkpath(dir);
  QTest::qWait(20);  // pending layout of a text that just changed, and the resize it asks for
  save_shots(w, dir, name);
}

struct WindowsGallery : ShellTest {};

// Two modes, three languages and four shots, plus three English-only windows in each mode, make 2
// x 3 x 4 + 2 x 3 = 30 calls of save_shot. The tag keeps their names apart, as in
// settings_top_tr_dark.
TEST_F(WindowsGallery, EveryWindowLightAndDark) {
  open();
  start();
  window->show();
  for (const bool dark : {false, true}) {
    const QString mode = dark ? "dark" : "light";
    set_appearance_mode(mode);
    for (const char* lang : {"en", "tr", "de"}) {
      // Set before the dialogs are built, so that their texts are made in this language.
      set_ui_language(lang);
      const QString tag = QString("%1_%2").arg(lang, mode);
      auto* s = new SettingsDialog(*window);
      s->open();
      advance_clock_for_testing(300);
      QTest::qWait(20);
      save_shot(s, "settings_top_" + tag);
      // Moves all scroll bars to their end, so the second shot shows what the first cut off.
      for (QScrollBar* bar : s->findChildren<QScrollBar*>()) bar->setValue(bar->maximum());
      QTest::qWait(20);
      save_shot(s, "settings_scrolled_" + tag);
      delete s;

      auto* e = new ConnectionDialog(*window);
      e->open();
      advance_clock_for_testing(300);
      QTest::keyClicks(e->e_name, "Test");
      QTest::keyClicks(e->e_sid, "PRD");
      QTest::keyClicks(e->e_router, "10.9.9.9");
      QTest::keyClicks(e->e_host, "10.1.2.3");
      save_shot(e, "editor_as_" + tag);
      e->r_ms->click();
      QTest::keyClicks(e->e_mhost, "msg.example.com");
      save_shot(e, "editor_ms_" + tag);
      delete e;
      if (QString(lang) != "en") continue;
      // All three are built before the first one opens, but each is deleted before the next opens.
      for (Dialog* d : std::initializer_list<Dialog*>{new HelpDialog(*window), new AboutDialog(*window),
                                                      new ShortcutsDialog(*window)}) {
        d->open();
        advance_clock_for_testing(300);
        QTest::qWait(20);
        save_shot(d, d->objectName() + "_" + tag);
        delete d;
      }
    }
  }
}

}  // namespace
}  // namespace kelmarin::test
