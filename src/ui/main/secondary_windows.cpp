#include "ui/main/secondary_windows.h"

#include "ui/dialogs/legal_dialog.h"
#include "ui/look/kit.h"
#include "ui/main/brenvik_app.h"
#include "ui/main/info_windows.h"
#include "ui/main/row_lookup.h"
#include "ui/main/settings_dialog.h"
#include "ui/main/shell_parts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>

namespace kelmarin {

namespace {
BrenvikApp& app_of(WindowServices& services) { return *static_cast<BrenvikApp*>(services.main_window()); }
}  // namespace

void SecondaryWindows::open_settings() { (new SettingsDialog(app_of(services_)))->open(); }
void SecondaryWindows::open_help() { (new HelpDialog(app_of(services_)))->open(); }
void SecondaryWindows::open_about() { (new AboutDialog(app_of(services_)))->open(); }
void SecondaryWindows::open_shortcuts() { (new ShortcutsDialog(app_of(services_)))->open(); }

void SecondaryWindows::start_tour() {
  ShellParts& parts = services_.parts();
  if (parts.tour && parts.tour->running()) parts.tour->close();
  if (ConnectionList* list = parts.list.get(); list && list->current_id().value_or(QString()).isEmpty()) {
    // Recent rows always carry a login, so this is never one of them.
    const int row = first_connection_row(list->rows());
    if (row >= 0) list->select_row(row);
  }
  // The tour measures the list and the panel: their geometry must be current. Layout work
  // only; running the event loop here would run the queue and the timers re-entrantly.
  QWidget* window = services_.main_window();
  for (QLayout* layout : window->findChildren<QLayout*>()) layout->activate();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  after(window, TOUR_DELAY_MS, [this] {
    if (QuickTour* tour = services_.parts().tour.get()) tour->start();
  });
}

void SecondaryWindows::open_legal(QWidget* master, const QString& kind) {
  (new LegalDialog(master ? master : services_.main_window(), kind))->open();
}

}  // namespace kelmarin
