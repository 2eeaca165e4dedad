#pragma once
// The window's memory of probe results: first hop to (reachable, wall-clock seconds).
// Every age is measured with the one clock below, which tests replace.
#include "net/reach.h"

#include <QDateTime>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace kelmarin {

class ReachCache {
 public:
  // Seconds since the epoch.
  std::function<double()> clock = [] { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };

  void put(const ReachTarget& target, bool ok) { results_[target] = {ok, clock()}; }
  void remove(const ReachTarget& target) { results_.erase(target); }
  void clear() { results_.clear(); }
  // The result younger than `max_age` seconds, or none.
  std::optional<bool> fresh(const ReachTarget& target, double max_age) const {
    const auto it = results_.find(target);
    if (it == results_.end() || clock() - it->second.second >= max_age) return std::nullopt;
    return it->second.first;
  }
  std::optional<std::pair<bool, double>> entry(const ReachTarget& target) const {
    const auto it = results_.find(target);
    if (it == results_.end()) return std::nullopt;
    return it->second;
  }
  // Stores a result of a given time (the details panel and tests).
  void put_at(const ReachTarget& target, bool ok, double at) { results_[target] = {ok, at}; }

 private:
  std::map<ReachTarget, std::pair<bool, double>> results_;
};

}  // namespace kelmarin
