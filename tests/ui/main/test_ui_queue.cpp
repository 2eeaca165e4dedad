/*
 * Checks the queue that takes calls from several threads and runs them on one. post() only stores
 * a call; drain() runs the calls on its caller's thread, returns how many it took and hands the
 * text of an exception to the error callback. Calls from one thread keep their order, while those
 * from different threads may mix.
 */
#include "ui/main/ui_queue.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kelmarin {
namespace {

TEST(UiQueue, CallsFromSeveralThreadsRunInPostingOrderPerThread) {
  auto queue = std::make_shared<UiQueue>();
  std::vector<std::pair<int, int>> ran;  // (thread, sequence), UI thread only
  constexpr int THREADS = 4, CALLS = 500;
  std::vector<std::thread> workers;
  for (int t = 0; t < THREADS; ++t)
    workers.emplace_back([queue, t, &ran] {
      for (int i = 0; i < CALLS; ++i) queue->post([t, i, &ran] { ran.emplace_back(t, i); });
    });
  // Drain while the workers are still posting, as the pump does.
  int drained = 0;
  while (drained < THREADS * CALLS) drained += drain(*queue, [](const QString&) { FAIL(); });
  for (auto& w : workers) w.join();
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(THREADS * CALLS));
  std::vector<int> next(THREADS, 0);
  // Each thread has its own counter: if thread 2 has run calls 0 to 6, its next entry must be 7,
  // whatever the others did in between.
  for (const auto& [t, i] : ran) EXPECT_EQ(i, next[t]++) << "thread " << t;
}

TEST(UiQueue, APostDuringTheDrainRunsInTheSameDrainAndAFailureDoesNotStopIt) {
  UiQueue queue;
  QStringList log;
  queue.post([&] {
    log << "first";
    queue.post([&] { log << "posted while draining"; });
  });
  queue.post([] { throw std::runtime_error("disk full"); });
  queue.post([&] { log << "after the failure"; });
  std::vector<QString> errors;
  EXPECT_EQ(drain(queue, [&](const QString& e) { errors.push_back(e); }), 4);
  EXPECT_EQ(log, (QStringList{"first", "after the failure", "posted while draining"}));
  EXPECT_EQ(errors, std::vector<QString>{"disk full"});
  EXPECT_EQ(queue.size(), 0u);
}

}  // namespace
}  // namespace kelmarin
