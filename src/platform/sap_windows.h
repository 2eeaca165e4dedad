#pragma once
// Small helpers over the desktop used to find and judge SAP GUI's windows.
#include "platform/desktop.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

namespace kelmarin::platform {

using WindowSet = std::unordered_set<WindowHandle>;

// Executable base names by process. Windows reuses process ids, so an entry is keyed by
// the id together with the process's creation time: a reused id is looked up afresh.
// Entries are never removed. Safe for concurrent use; the queries run outside the lock.
class ProcessNameCache {
 public:
  std::optional<QString> find(ProcessId pid, std::uint64_t created) const;
  void insert(ProcessId pid, std::uint64_t created, const QString& name);
  std::size_t size() const;

  // The one cache that all launch workers share.
  static ProcessNameCache& shared();

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<ProcessId, std::uint64_t>, QString> names_;
};

// Every top-level window at this moment.
WindowSet win_snapshot(Desktop& desktop);

// Lower-case last component of an executable path (after the last backslash or slash).
QString image_base_name(const QString& path);

// Lower-case executable name of the window's process; empty when the process cannot be
// read. Remembered per process in the cache.
QString window_process_name(Desktop& desktop, WindowHandle h, ProcessNameCache& cache = ProcessNameCache::shared());

// The same for the window in front, without the cache; empty when there is none.
QString foreground_process_name(Desktop& desktop);

}  // namespace kelmarin::platform
