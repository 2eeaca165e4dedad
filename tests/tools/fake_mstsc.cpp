// Test helper standing in for the Remote Desktop client: writes the arguments it received,
// one per line in UTF-8, to "mstsc_args.txt" beside itself.
#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

int main(int argc, char** argv) {
  using namespace kelmarin;
  QFile out(QFileInfo(platform::program_path()).dir().filePath(QStringLiteral("mstsc_args.txt")));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  for (const QString& a : platform::command_line_arguments(argc, argv)) out.write((a + QLatin1Char('\n')).toUtf8());
  return 0;
}
