#include "ui/main/manual_order.h"

#include "ui/main/connection_model.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace kelmarin {

namespace {

// Name (or id) to its place in the saved array, and the number of distinct entries; none
// when nothing usable is saved under `key`. An entry listed twice counts at its later place;
// places are counted over the distinct entries only, so every saved entry sorts before every
// unsaved one (at distinct + previous position) and a second application changes nothing.
struct Positions {
  QHash<QString, int> at;
  int distinct = 0;
};

std::optional<Positions> saved_positions(const Json& setting, const QString& key) {
  if (!setting.is_object()) return std::nullopt;
  const auto it = setting.find(key.toStdString());
  if (it == setting.end() || !it->is_array()) return std::nullopt;
  QStringList last_first;  // distinct text entries, from the end
  QSet<QString> seen;
  for (auto v = it->rbegin(); v != it->rend(); ++v) {
    if (!v->is_string()) continue;
    const QString name = QString::fromStdString(v->get<std::string>());
    if (seen.contains(name)) continue;
    seen.insert(name);
    last_first << name;
  }
  if (last_first.isEmpty()) return std::nullopt;
  Positions p;
  p.distinct = static_cast<int>(last_first.size());
  for (int i = 0; i < p.distinct; ++i) p.at.insert(last_first[i], p.distinct - 1 - i);
  return p;
}

FolderPath parent_of(const FolderPath& path) { return path.mid(0, path.size() - 1); }

// Indices 0..n-1 stably sorted by key(i), each key computed once.
template <class Key>
std::vector<int> stable_order(int n, Key key) {
  using K = decltype(key(0));
  std::vector<K> keys;
  keys.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) keys.push_back(key(i));
  std::vector<int> idx(static_cast<size_t>(n));
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(),
                   [&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
  return idx;
}

}  // namespace

void apply_manual_order(ConnectionModel& model, const Json& folder_sort, const Json& conn_sort) {
  // Children of each parent, in their previous order.
  QHash<FolderPath, std::vector<FolderPath>> kids;
  for (const FolderPath& p : model.folder_order) kids[parent_of(p)].push_back(p);

  std::vector<FolderPath> out;
  out.reserve(model.folder_order.size());
  QSet<FolderPath> done;
  std::function<void(const FolderPath&)> walk = [&](const FolderPath& parent) {
    const auto it = kids.constFind(parent);
    if (it == kids.constEnd()) return;
    const std::vector<FolderPath>& list = *it;
    const std::optional<Positions> saved = saved_positions(folder_sort, folder_key(parent));
    const int n = static_cast<int>(list.size());
    const std::vector<int> order = stable_order(n, [&](int i) {
      const FolderPath& child = list[static_cast<size_t>(i)];
      const bool other = child == no_folder_path();
      int pos = (saved ? saved->distinct : 0) + i;
      if (saved) pos = saved->at.value(child.last(), pos);
      return std::pair(other, pos);
    });
    for (int i : order) {
      const FolderPath& child = list[static_cast<size_t>(i)];
      // A path listed twice would be walked twice: the first visit holds.
      if (done.contains(child)) continue;
      done.insert(child);
      out.push_back(child);
      walk(child);
    }
  };
  walk(FolderPath{});
  // Paths whose parent is not itself a folder of the order keep their place after the walk.
  for (const FolderPath& p : model.folder_order)
    if (!done.contains(p)) {
      done.insert(p);
      out.push_back(p);
    }
  model.folder_order = std::move(out);

  if (!conn_sort.is_object() || conn_sort.empty()) return;
  for (auto it = model.folder_items.begin(); it != model.folder_items.end(); ++it) {
    const std::optional<Positions> saved = saved_positions(conn_sort, folder_key(it.key()));
    if (!saved) continue;
    QStringList& ids = it->ids;
    const int n = static_cast<int>(ids.size());
    const std::vector<int> order = stable_order(n, [&](int i) { return saved->at.value(ids[i], saved->distinct + i); });
    QStringList sorted;
    sorted.reserve(n);
    for (int i : order) sorted << ids[i];
    ids = std::move(sorted);
  }
}

}  // namespace kelmarin
