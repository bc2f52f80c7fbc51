#include "platform/runtime/compute_aside.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/allocation_failure.h"
#include "platform/runtime/entry.h"
#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/parallel.h"
#include "platform/runtime/pump.h"
#include "thread_probes.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Installs `hook` as the pump-while-blocking hook while it lives.
class PumpHook {
 public:
  explicit PumpHook(std::function<void()> hook) { rt::setPumpHook(std::move(hook)); }
  ~PumpHook() { rt::setPumpHook(nullptr); }
  PumpHook(const PumpHook&) = delete;
  PumpHook& operator=(const PumpHook&) = delete;
};

TEST(ComputeAsideTest, TheCallerTurnsTheEventLoopEvery10MillisecondsOfRealTime) {
  struct Turn {
    Clock::time_point start, end;
    std::thread::id thread;
  };
  std::vector<Turn> turns;
  const auto caller = std::this_thread::get_id();
  std::thread::id worker;
  const Clock::time_point begin = Clock::now();
  {
    const PumpHook hook([&turns] {
      const Clock::time_point start = Clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // some painting
      turns.push_back({start, Clock::now(), std::this_thread::get_id()});
    });
    rt::computeAside([&] {
      worker = std::this_thread::get_id();
      rt::pump();  // on the step's thread it does nothing
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
  }
  const Milliseconds elapsed = Clock::now() - begin;
  EXPECT_NE(worker, caller);

  // The waits before each turn: from the hand-over, then from the end of the turn before.
  std::vector<Milliseconds> waits;
  Clock::time_point since = begin;
  for (const Turn& turn : turns) {
    EXPECT_EQ(turn.thread, caller);
    waits.emplace_back(turn.start - since);
    since = turn.end;
  }
  ASSERT_FALSE(waits.empty());
  // Every 10 ms, never sooner; on a busy machine a wait may end late, but not every one.
  const Milliseconds interval(10);
  EXPECT_GE(*std::min_element(waits.begin(), waits.end()), interval * 0.95);
  EXPECT_LT(*std::min_element(waits.begin(), waits.end()), interval * 1.5);
  // 300 ms of waiting, with turns of about 2 ms: some 25 turns, at most one per interval, and a
  // turn every 100 ms even on a machine so busy that most waits end late.
  const double intervals = elapsed / interval;
  EXPECT_LE(static_cast<double>(turns.size()), intervals + 1);
  EXPECT_GE(static_cast<double>(turns.size()), intervals / 10) << elapsed.count() << " ms";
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

// A failing step of the run: its error with the frames of the caller that handed it aside.
std::string traceOfFailingStep(int callerLine) {
  rt::Frame caller("biquad_res2f", "biquad_res2f");
  caller.at(callerLine);
  try {
    rt::computeAside([] {
      rt::Frame inner("conv_ola2", "conv_ola2");
      inner.at(30);
      throw rt::Error("block length is shorter than the filter");
    });
  } catch (const rt::Error& error) {
    return error.trace();
  }
  return "no error";
}

TEST(ComputeAsideTest, OneThreadServesTheStepsOfAProcessInTheirOrder) {
  rt::Frame run("mivast1_pink2002f", "mivast1_pink2002f");
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  const auto step = [&](int k) {
    rt::computeAside([&] {
      order.push_back(k);
      threads.push_back(std::this_thread::get_id());
    });
  };
  run.at(187);
  step(1);
  step(2);
  EXPECT_EQ(traceOfFailingStep(84),
            "conv_ola2 line 30 < biquad_res2f line 84 < mivast1_pink2002f line 187");
  // The steps after an error run as before, and none of them raises that error again.
  run.at(206);
  step(3);
  EXPECT_EQ(traceOfFailingStep(99),
            "conv_ola2 line 30 < biquad_res2f line 99 < mivast1_pink2002f line 206");
  step(4);

  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  ASSERT_EQ(threads.size(), 4u);
  EXPECT_NE(threads[0], std::this_thread::get_id());
  for (const auto& id : threads) EXPECT_EQ(id, threads[0]);
}

TEST(ComputeAsideTest, StepsInsideAStepRunInPlaceAndKeepTheThreadCount) {
  for (const int count : {1, 0}) {
    rt::setWorkerThreads(count);
    const int wanted = rt::workerThreads();
    int threadsInside = 0;
    std::thread::id outer, inner;
    rt::computeAside([&] {
      outer = std::this_thread::get_id();
      rt::computeAside([&] {
        inner = std::this_thread::get_id();
        threadsInside = omp_get_max_threads();
      });
    });
    EXPECT_EQ(outer, inner);
    EXPECT_EQ(threadsInside, wanted);
  }
}

// The compute thread's team is the only one: started with the thread, used by every step, and a
// step handed aside from the event loop while another runs computes on the program thread alone.
TEST(ComputeAsideTest, OneTeamOfWorkerThreadsServesEveryStep) {
  if (omp_get_max_threads() < 2) GTEST_SKIP() << "one core: no team to start";
  rt::startComputeThread();
  const int started = test_support::threadsOfProcess();
  int asideTeam = 0, inPlaceTeam = 0;
  std::thread::id inPlaceThread;
  bool handed = false;
  {
    const PumpHook hook([&] {
      if (std::exchange(handed, true)) return;
      rt::computeAside([&] {
        inPlaceThread = std::this_thread::get_id();
#pragma omp parallel
#pragma omp single
        inPlaceTeam = omp_get_num_threads();
      });
    });
    rt::computeAside([&] {
#pragma omp parallel
#pragma omp single
      asideTeam = omp_get_num_threads();
      std::this_thread::sleep_for(5 * rt::kPumpInterval);
    });
  }
  ASSERT_TRUE(handed);
  EXPECT_EQ(asideTeam, omp_get_max_threads());
  EXPECT_EQ(inPlaceThread, std::this_thread::get_id());
  EXPECT_EQ(inPlaceTeam, 1);
  EXPECT_EQ(omp_get_max_threads(), rt::workerThreads()) << "the program thread's count is back";
  EXPECT_EQ(test_support::threadsOfProcess(), started);
}

// exit() on the compute thread or one of its workers, as a library's fatal error calls it: the
// process ends with the library's message and status and the output written so far, as a program
// of one thread ends, and runs none of the exit handlers registered before the compute thread
// started (they would destroy what the program thread goes on using).
const char* gHandlerMark = nullptr;

void markHandlerRun() {
  if (FILE* mark = std::fopen(gHandlerMark, "w")) std::fclose(mark);
}

[[noreturn]] void fatalLibraryError() {
  std::fputs("libgomp: Thread creation failed: Resource temporarily unavailable\n", stderr);
  std::exit(3);
}

void exitAside(const std::string& output, const std::string& mark, bool onWorker) {
  gHandlerMark = mark.c_str();
  std::atexit(markHandlerRun);
  FILE* out = std::fopen(output.c_str(), "w");
  rt::computeAside([&] {
    std::fputs("written before the exit", out);  // still in the stream's buffer
    if (onWorker) {
#pragma omp parallel
      if (omp_get_thread_num() == 1) fatalLibraryError();
    }
    fatalLibraryError();
  });
}

// Files of this test process, named alike in its death tests' children, which inherit the name.
std::string exitFiles() {
  constexpr const char* kVariable = "COMPUTE_ASIDE_EXIT_FILES";
  if (const char* inherited = std::getenv(kVariable)) return inherited;
  const std::string files = testing::TempDir() + "compute_aside_exit." + std::to_string(getpid());
  setenv(kVariable, files.c_str(), 1);
  return files;
}

TEST(ComputeAsideDeathTest, ExitOnTheComputeThreadEndsTheProcessAsInAProgramOfOneThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts its own compute thread
  for (const bool onWorker : {false, true}) {
    if (onWorker && omp_get_max_threads() < 2) continue;
    const std::string output = exitFiles() + ".output", mark = exitFiles() + ".handler_ran";
    std::remove(output.c_str());
    std::remove(mark.c_str());
    EXPECT_EXIT(exitAside(output, mark, onWorker), testing::ExitedWithCode(3),
                "libgomp: Thread creation failed")
        << (onWorker ? "on a worker" : "on the compute thread");
    std::ifstream written(output);
    std::string text;
    std::getline(written, text);
    EXPECT_EQ(text, "written before the exit");
    EXPECT_FALSE(std::ifstream(mark).good()) << "an exit handler of the program thread ran";
    std::remove(output.c_str());
    std::remove(mark.c_str());
  }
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
