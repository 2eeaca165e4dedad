#pragma once
// The main window.
#include <QMainWindow>
#include <QString>

namespace kelmarin {

class BrenvikApp : public QMainWindow {
  Q_OBJECT
 public:
  explicit BrenvikApp(const QString& import_path = QString(), QWidget* parent = nullptr);

  const QString& import_path() const { return import_path_; }

 private:
  QString import_path_;
};

}  // namespace kelmarin
