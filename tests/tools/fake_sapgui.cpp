// Stands in for SAP GUI's own programs in tests (copied as "sapgui.exe" or "saplogon.exe"):
// shows one top-level window until it is closed or its lifetime ends.
//   fake_sapgui --title TITLE [--maximizable|--fixed] [--lifetime MS] [--freeze MS]
#include "stand_in/stand_in_windows.h"
#include "platform/system.h"

#include <cstdio>

int main(int argc, char** argv) {
  using namespace kelmarin::platform;
  using namespace kelmarin::stand_in;
  if (!stand_in_windows_supported()) {
    std::fprintf(stderr, "unsupported\n");
    return 1;
  }
  const QStringList args = command_line_arguments(argc, argv);
  QString title = QStringLiteral("SAP");
  bool maximizable = true;
  int lifetime = 60000;
  int freeze = 0;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--title") && i + 1 < args.size()) title = args[++i];
    else if (args[i] == QLatin1String("--maximizable")) maximizable = true;
    else if (args[i] == QLatin1String("--fixed")) maximizable = false;
    else if (args[i] == QLatin1String("--lifetime") && i + 1 < args.size()) lifetime = args[++i].toInt();
    else if (args[i] == QLatin1String("--freeze") && i + 1 < args.size()) freeze = args[++i].toInt();
  }
  run_plain_window(title, maximizable, lifetime, freeze);
  return 0;
}
