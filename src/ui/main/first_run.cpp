/*
 * Answers the first-run questions from the store and opens the welcome dialog, whose callbacks
 * reach back into the window services and whose end is reported through its destroyed signal.
 */
#include "ui/main/first_run.h"

#include "data/terms.h"
#include "ui/first_run/welcome_dialog.h"
#include "ui/main/shell_parts.h"
#include "ui/main/window_services.h"

namespace kelmarin {

bool FirstRun::needs_welcome() { return kelmarin::needs_welcome(services_.store()); }

bool FirstRun::eula_accepted() { return kelmarin::eula_accepted(services_.store()); }

void FirstRun::show_welcome(std::function<void(bool start_tour)> closed) {
  WindowServices& s = services_;
  WelcomeDialog::Services ws{
      s.store(), [&s] { return s.persist(); },
      [&s](QWidget* master, const QString& kind) { s.parts().windows->open_legal(master, kind); }};
  auto* dialog = new WelcomeDialog(s.main_window(), std::move(ws), s.parts().list->model().landscape_count());
  welcome_ = dialog;
  // The choice is read once the window is gone, from state that outlives it.
  std::shared_ptr<const bool> tour = dialog->start_tour_flag();
  // destroyed comes from the QObject destructor, when the WelcomeDialog part no longer exists, so
  // the lambda holds the shared flag and not the dialog.
  QObject::connect(dialog, &QObject::destroyed, s.main_window(), [tour, closed = std::move(closed)] {
    if (closed) closed(*tour);
  });
  dialog->open();
}

}  // namespace kelmarin
