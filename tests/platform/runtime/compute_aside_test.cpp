#include "platform/runtime/compute_aside.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/runtime/allocation_failure.h"
#include "platform/runtime/entry.h"
#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/parallel.h"
#include "platform/runtime/pump.h"

namespace {

// Counts the turns of the event loop while it lives, and the threads they came on.
class CountingPump {
 public:
  CountingPump() {
    rt::setPumpHook([this] {
      ++turns;
      threads.push_back(std::this_thread::get_id());
    });
  }
  ~CountingPump() { rt::setPumpHook(nullptr); }
  CountingPump(const CountingPump&) = delete;
  CountingPump& operator=(const CountingPump&) = delete;

  int turns = 0;
  std::vector<std::thread::id> threads;
};

TEST(ComputeAsideTest, TheStepRunsOnAnotherThreadWhileTheCallerTurnsTheEventLoop) {
  const CountingPump pump;
  const auto caller = std::this_thread::get_id();
  std::thread::id worker;
  rt::computeAside([&] {
    worker = std::this_thread::get_id();
    rt::pump();  // on the step's thread it does nothing
    std::this_thread::sleep_for(10 * rt::kPumpInterval);
  });
  EXPECT_NE(worker, caller);
  // Ten intervals of waiting: the loop turned about ten times, all on the caller's thread.
  EXPECT_GE(pump.turns, 5);
  for (const auto& id : pump.threads) EXPECT_EQ(id, caller);
}

TEST(ComputeAsideTest, AnErrorComesBackWithTheCallersFramesAndTheLinesReachedAside) {
  rt::Frame outer("mivast1_pink2002f", "mivast1_pink2002f");
  outer.at(201);
  rt::Frame caller("biquad_res2f", "biquad_res2f");
  caller.at(80);
  try {
    rt::computeAside([&] {
      caller.at(84);  // the caller's line, recorded by the step
      rt::Frame inner("conv_ola2", "conv_ola2");
      inner.at(30);
      throw rt::Error("block length is shorter than the filter");
    });
    FAIL() << "the step's error was lost";
  } catch (const rt::Error& error) {
    EXPECT_EQ(error.message(), "block length is shorter than the filter");
    EXPECT_EQ(error.trace(),
              "conv_ola2 line 30 < biquad_res2f line 84 < mivast1_pink2002f line 201");
  }
  // The caller's chain is its own again afterwards.
  EXPECT_EQ(rt::Frame::innermost(), &caller);
}

TEST(ComputeAsideTest, StepsInsideAStepRunInPlaceAndKeepTheThreadCount) {
  rt::setWorkerThreads(1);
  int threadsInside = 0;
  std::thread::id outer, inner;
  rt::computeAside([&] {
    outer = std::this_thread::get_id();
    rt::computeAside([&] {
      inner = std::this_thread::get_id();
      threadsInside = omp_get_max_threads();
    });
  });
  rt::setWorkerThreads(0);
  EXPECT_EQ(outer, inner);
  EXPECT_EQ(threadsInside, 1);
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator ends the process on a refused allocation instead of failing it.

void refusedAllocation(rt::Invocation&) {
  rt::Frame frame("conv_ola2", "conv_ola2");
  frame.at(40);
  rt::computeAside([&] {
    frame.at(44);
    std::vector<double> huge(std::size_t{1} << 58);  // 2^61 bytes: no system gives that
    huge[0] = 1;
  });
}

TEST(AllocationFailureTest, ARefusedAllocationIsTheOutOfMemoryErrorOfItsStep) {
  const rt::Declaration declaration{"conv_ola2", "conv_ola2", 3, 1, 1, {}, {}, refusedAllocation};
  rt::Frame run("mivast1_pink2002f", "mivast1_pink2002f");
  run.at(201);
  try {
    rt::callEntry(declaration, 0, {});
    FAIL() << "the allocation did not fail";
  } catch (const rt::Error& error) {
    EXPECT_EQ(error.kind(), rt::ErrorKind::OutOfMemory);
    EXPECT_EQ(error.message().rfind("Out of memory at conv_ola2 line 44: ", 0), 0u)
        << error.message();
    EXPECT_EQ(error.trace(), "conv_ola2 line 44 < mivast1_pink2002f line 201");
    EXPECT_NE(rt::formatErrorReport(error).find("File: conv_ola2, Line: 44"), std::string::npos);
  }
}
#endif

}  // namespace
