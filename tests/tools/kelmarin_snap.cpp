// Development helper: after a delay, saves the whole screen of the current display to a
// PNG file (used to capture the running program under a virtual X display).
//   kelmarin_snap OUT.png [DELAY_MS]
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: kelmarin_snap OUT.png [DELAY_MS]\n");
    return 2;
  }
  const int delay = argc > 2 ? std::atoi(argv[2]) : 0;
  int rc = 1;
  QTimer::singleShot(delay, [&] {
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    rc = (!shot.isNull() && shot.save(QString::fromLocal8Bit(argv[1]))) ? 0 : 1;
    app.quit();
  });
  app.exec();
  return rc;
}
