#pragma once
// The window's memory of probe results: first hop to (reachable, time stored). Every
// writer stamps through put(), and every age is measured on the same monotonic clock
// (now()), which tests replace; a change of the wall clock neither ages nor revives a result.
#include "net/reach.h"
#include "platform/clock.h"

#include <map>
#include <optional>
#include <utility>

namespace kelmarin {

class ReachCache {
 public:
  // Seconds on the cache's clock; only differences mean anything.
  double now() const { return clock_->now(); }
  // Tests give a clock of their own (nullptr: the system's).
  void set_clock(platform::Clock* clock) { clock_ = clock ? clock : &platform::system_clock(); }

  // Stores a result as of now, replacing the earlier one of the target. UI thread.
  void put(const ReachTarget& target, bool ok) { results_[target] = {ok, now()}; }
  void remove(const ReachTarget& target) { results_.erase(target); }
  void clear() { results_.clear(); }
  // The result younger than `max_age` seconds, or none.
  std::optional<bool> fresh(const ReachTarget& target, double max_age) const {
    const auto it = results_.find(target);
    if (it == results_.end() || now() - it->second.second >= max_age) return std::nullopt;
    return it->second.first;
  }
  // The result and its time, whatever its age.
  std::optional<std::pair<bool, double>> entry(const ReachTarget& target) const {
    const auto it = results_.find(target);
    if (it == results_.end()) return std::nullopt;
    return it->second;
  }
  // Stores a result of a given time on the cache's clock (tests).
  void put_at(const ReachTarget& target, bool ok, double at) { results_[target] = {ok, at}; }

 private:
  platform::Clock* clock_ = &platform::system_clock();
  std::map<ReachTarget, std::pair<bool, double>> results_;
};

}  // namespace kelmarin
