// Test helper: another instance saving the data file. Arguments: the data file, a name, the
// number of saves, and how long each rename is held in milliseconds. Each save takes in the
// file, sets the setting "<name>-<n>" and saves, once more after a refusal. Prints "holding"
// when a held rename begins and "saved <key>" after each successful save.
#include "data/config_store.h"
#include "platform/fake/fake_file_ops.h"
#include "platform/system.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
  using namespace kelmarin;
  using platform::fake::FaultyFileOps;
  const QStringList args = platform::command_line_arguments(argc, argv);
  if (args.size() < 4) return 2;
  const QString path = args[0];
  const QString name = args[1];
  const int count = args[2].toInt();
  const int hold_ms = args[3].toInt();

  FaultyFileOps ops;
  ops.before = [&](FaultyFileOps::Op op, const QString&) {
    if (op != FaultyFileOps::Op::Replace || hold_ms <= 0) return;
    std::puts("holding");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
  };
  ConfigStore store(path, ops);
  for (int n = 0; n < count; ++n) {
    const QString key = QStringLiteral("%1-%2").arg(name).arg(n);
    for (int attempt = 0; attempt < 1000; ++attempt) {
      try {
        store.reload();
        store.set_setting(key, n);
        store.save();
        std::printf("saved %s\n", key.toUtf8().constData());
        break;
      } catch (const DataFileChanged&) {
        continue;
      } catch (const StoreError& e) {
        std::printf("failed %s\n", e.what());
        break;
      }
    }
    std::fflush(stdout);
  }
  return 0;
}
