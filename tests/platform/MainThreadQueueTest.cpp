/*
 * Posts actions to a queue from worker threads and from inside running actions, then drains them
 * on the thread that built the queue. Drain returns how many actions it ran, counts one that
 * threw, and leaves anything posted during the drain for a later call.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/io/Log.h"
#include "engine/platform/MainThreadQueue.h"

using namespace eng;

TEST(MainThreadQueue, EightThreadsEveryActionOnceOnTheMainThread) {
  MainThreadQueue q;
  constexpr int kThreads = 8, kEach = 20000;
  std::vector<int> delivered(kThreads * kEach, 0);  // touched only on the main thread
  std::atomic<int> offMain{0};
  const auto mainId = std::this_thread::get_id();
  std::atomic<bool> go{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        // The id is fixed when posting, so action 5 of thread 2 owns slot 2 * 20000 + 5 = 40005.
        // Capturing i by reference instead would read it after the loop had moved on.
        q.Post([&, id = t * kEach + i] {
          if (std::this_thread::get_id() != mainId) ++offMain;
          ++delivered[id];
        });
      }
    });
  }
  go = true;
  size_t ran = 0, frames = 0;
  // Drain like frames while the workers are still posting.
  while (ran < delivered.size()) {
    // The loop ends only once 160000 actions have run, so a lost action shows up as a hang here,
    // not as a failed check.
    ran += q.Drain();
    ++frames;
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(q.Drain(), 0u);
  EXPECT_EQ(offMain, 0);
  for (size_t i = 0; i < delivered.size(); ++i) ASSERT_EQ(delivered[i], 1) << "action " << i;
  EXPECT_GT(frames, 1u);
}

TEST(MainThreadQueue, PostedWhileDrainingRunsNextFrameInOrder) {
  MainThreadQueue q;
  std::vector<int> order;
  q.Post([&] {
    order.push_back(1);
    q.Post([&] { order.push_back(3); });
    EXPECT_EQ(q.Drain(), 0u);  // a nested drain must not run anything
  });
  q.Post([&] { order.push_back(2); });
  EXPECT_EQ(q.Drain(), 2u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(q.Pending(), 1u);
  EXPECT_EQ(q.Drain(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadQueue, AThrowingActionDoesNotLoseTheRest) {
  MainThreadQueue q;
  int after = 0;
  q.Post([] { throw std::runtime_error("boom"); });
  q.Post([&] { ++after; });
  log::ClearRecent();
  EXPECT_EQ(q.Drain(), 2u);
  EXPECT_EQ(after, 1);
  ASSERT_EQ(log::Recent().size(), 1u);
  EXPECT_NE(log::Recent()[0].find("boom"), std::string::npos);
}

TEST(MainThreadQueue, KnowsItsMainThread) {
  MainThreadQueue q;
  EXPECT_TRUE(q.IsMainThread());
  bool onWorker = true;
  // Joining first makes the worker's write visible before onWorker is read.
  std::thread([&] { onWorker = q.IsMainThread(); }).join();
  EXPECT_FALSE(onWorker);
}
