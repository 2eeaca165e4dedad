// Writes the large benchmark user into a data folder and a roaming folder:
//   kelmarin_fixture DATA_DIR ROAMING_DIR
#include "support/startup_fixture.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: kelmarin_fixture DATA_DIR ROAMING_DIR\n");
    return 2;
  }
  try {
    kelmarin::bench::write_fixture(args[1], args[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
