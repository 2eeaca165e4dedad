// Process entry.
#include "app/command_line.h"
#include "app/constants.h"
#include "app/paths.h"
#include "data/purge.h"
#include "transfer/package_lock.h"
#include "platform/system.h"
#include "ui/main/brenvik_app.h"

#include <QApplication>

int main(int argc, char** argv) {
  using namespace kelmarin;
  const CommandLine cl = parse_command_line(platform::command_line_arguments(argc, argv));
  if (cl.purge_secrets) {
    // Run by the uninstaller: remove the stored secrets, without any window. Whatever
    // goes wrong, the uninstaller sees a normal end.
    try {
      (void)purge_secrets();
    } catch (...) {
    }
    return 0;
  }
  (void)HAS_CRYPTO();  // the cipher library is tested once, at start
  // Qt makes the process aware of each monitor's scale itself (sharp on a second monitor
  // with another scale); an awareness set before it would only make Qt warn.
  platform::set_app_user_model_id(APP_USER_MODEL_ID);
  QApplication app(argc, argv);
  (void)DATA_DIR();  // creates the data folder
  BrenvikApp window(cl.package_path);
  window.show();
  return app.exec();
}
