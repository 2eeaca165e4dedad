// Test helper: a small window with two line edits, the first focused, that stands in for
// a program receiving typed input.
//   fake_type_target OUT SIGNAL [TIMEOUT_MS]
// Once the window is shown and active it writes its native window handle (decimal) to
// OUT.ready. When Enter is pressed in the second field, when the file SIGNAL appears, or
// after TIMEOUT_MS (default 20000), it writes the first field's text, a line break and
// the second field's text as UTF-8 to OUT, then exits.
#include "platform/system.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

void write_whole(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (f.open(QIODevice::WriteOnly)) {
    f.write(bytes);
    f.commit();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = kelmarin::platform::command_line_arguments(argc, argv);
  if (args.size() < 2) return 2;
  const QString out = args[0];
  const QString signal = args[1];
  const int timeout_ms = args.size() > 2 ? args[2].toInt() : 20000;

  QWidget window;
  window.setWindowTitle(QStringLiteral("Kelmarin typing target"));
  auto* layout = new QVBoxLayout(&window);
  auto* first = new QLineEdit(&window);
  auto* second = new QLineEdit(&window);
  layout->addWidget(first);
  layout->addWidget(second);
  window.resize(360, 100);

  bool done = false;
  const auto finish = [&] {
    if (done) return;
    done = true;
    write_whole(out, (first->text() + QLatin1Char('\n') + second->text()).toUtf8());
    app.quit();
  };
  QObject::connect(second, &QLineEdit::returnPressed, finish);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QFile::exists(signal)) finish();
  });
  poll.start(50);
  QTimer::singleShot(timeout_ms, finish);

  window.show();
  window.raise();
  window.activateWindow();
  first->setFocus();
  QTimer::singleShot(300, [&] {
    write_whole(out + QStringLiteral(".ready"), QByteArray::number(static_cast<qulonglong>(window.winId())));
  });
  return app.exec();
}
