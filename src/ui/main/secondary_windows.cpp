#include "ui/main/secondary_windows.h"

#include "ui/dialogs/legal_dialog.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/info_windows.h"
#include "ui/main/settings_dialog.h"

namespace kelmarin {

namespace {
BrenvikApp& app_of(WindowServices& services) { return *static_cast<BrenvikApp*>(services.main_window()); }
}  // namespace

void SecondaryWindows::open_settings() { (new SettingsDialog(app_of(services_)))->open(); }
void SecondaryWindows::open_help() { (new HelpDialog(app_of(services_)))->open(); }
void SecondaryWindows::open_about() { (new AboutDialog(app_of(services_)))->open(); }
void SecondaryWindows::open_shortcuts() { (new ShortcutsDialog(app_of(services_)))->open(); }

void SecondaryWindows::open_legal(QWidget* master, const QString& kind) {
  (new LegalDialog(master ? master : services_.main_window(), kind))->open();
}

}  // namespace kelmarin
