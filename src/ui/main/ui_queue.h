#pragma once
// The hand-over from worker threads to the UI thread: workers append calls, the window's
// pump takes them out in order on the UI thread. Held by std::shared_ptr so that a worker
// finishing after the window has gone posts into a queue nobody drains, harmlessly.
#include <QString>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace kelmarin {

class UiQueue {
 public:
  using Call = std::function<void()>;

  // Any thread.
  void post(Call call);
  // The oldest call, or none when the queue is empty; never waits for a producer.
  std::optional<Call> take();
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Call> calls_;
};

// Runs queued calls until the queue is empty, calls posted meanwhile (also by the calls
// themselves) included, in posting order. A call that throws is reported to `on_error`
// with the exception's text and the next one runs. Returns the number of calls run.
int drain(UiQueue& queue, const std::function<void(const QString& error)>& on_error);

}  // namespace kelmarin
