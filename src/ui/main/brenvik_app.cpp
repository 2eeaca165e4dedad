#include "ui/main/brenvik_app.h"

#include "app/constants.h"

namespace kelmarin {

BrenvikApp::BrenvikApp(const QString& import_path, QWidget* parent)
    : QMainWindow(parent), import_path_(import_path) {
  setWindowTitle(APP_NAME);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMinimumSize(1040, 730);
  resize(1260, 790);
}

}  // namespace kelmarin
