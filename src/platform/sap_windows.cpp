#include "platform/sap_windows.h"

namespace kelmarin::platform {

std::optional<QString> ProcessNameCache::find(ProcessId pid, std::uint64_t created) const {
  std::lock_guard lock(mutex_);
  const auto it = names_.find({pid, created});
  if (it == names_.end()) return std::nullopt;
  return it->second;
}

void ProcessNameCache::insert(ProcessId pid, std::uint64_t created, const QString& name) {
  std::lock_guard lock(mutex_);
  names_.emplace(std::make_pair(pid, created), name);
}

std::size_t ProcessNameCache::size() const {
  std::lock_guard lock(mutex_);
  return names_.size();
}

ProcessNameCache& ProcessNameCache::shared() {
  static ProcessNameCache cache;
  return cache;
}

WindowSet win_snapshot(Desktop& desktop) {
  const auto list = desktop.enum_windows(0);
  return WindowSet(list.begin(), list.end());
}

QString image_base_name(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return path.mid(cut + 1).toLower();
}

QString window_process_name(Desktop& desktop, WindowHandle h, ProcessNameCache& cache) {
  const ProcessId pid = desktop.window_process_id(h);
  // A process that cannot be opened has no creation time; it is remembered under 0 with the
  // empty name, and a later process under the same id (which can be opened) is a new key.
  const std::uint64_t created = desktop.process_creation_time(pid).value_or(0);
  if (auto hit = cache.find(pid, created)) return *hit;
  QString name;
  if (created != 0) name = image_base_name(desktop.process_image_path(pid));
  cache.insert(pid, created, name);
  return name;
}

QString foreground_process_name(Desktop& desktop) {
  const WindowHandle h = desktop.foreground_window();
  if (!h) return {};
  return image_base_name(desktop.process_image_path(desktop.window_process_id(h)));
}

}  // namespace kelmarin::platform
