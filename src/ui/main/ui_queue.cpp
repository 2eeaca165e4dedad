/*
 * The mutex guards only the moves in and out of the deque; drain runs a call after `take` has
 * released it, so a call may post to the same queue without a deadlock.
 */
#include "ui/main/ui_queue.h"

#include "app/exception_text.h"
#include "app/texts.h"

#include <exception>

namespace kelmarin {

void UiQueue::post(Call call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

std::optional<UiQueue::Call> UiQueue::take() {
  std::lock_guard lock(mutex_);
  if (calls_.empty()) return std::nullopt;
  Call c = std::move(calls_.front());
  calls_.pop_front();
  return c;
}

std::size_t UiQueue::size() const {
  std::lock_guard lock(mutex_);
  return calls_.size();
}

int drain(UiQueue& queue, const std::function<void(const QString&)>& on_error) {
  int ran = 0;
  while (std::optional<UiQueue::Call> call = queue.take()) {
    ++ran;
    try {
      // An empty function would throw when called, so it is skipped, yet still counted.
      if (*call) (*call)();
    } catch (...) {
      on_error(exception_text(std::current_exception()));
    }
  }
  return ran;
}

}  // namespace kelmarin
