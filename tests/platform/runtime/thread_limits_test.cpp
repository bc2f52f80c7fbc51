#include "platform/runtime/thread_limits.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <omp.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/compute_aside.h"
#include "thread_probes.h"

// The test main bounds the threads as the program does, before any starts.
namespace {

TEST(ThreadLimitsTest, EveryThreadStartedHasTheBoundedStack) {
  size_t plain = 0;
  std::thread([&plain] { plain = test_support::stackOfThisThread(); }).join();
  EXPECT_EQ(plain, rt::kThreadStackBytes);

  std::vector<size_t> team;
  rt::computeAside([&team] {
    std::mutex guard;
#pragma omp parallel
    {
      const size_t size = test_support::stackOfThisThread();
      const std::lock_guard lock(guard);
      team.push_back(size);
    }
  });
  EXPECT_EQ(team,
            std::vector<size_t>(static_cast<size_t>(omp_get_max_threads()), rt::kThreadStackBytes))
      << "the compute thread and its workers";
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer brings an allocator of its own.

// The allocator's arenas ("heaps" in its report), those of threads that ended included.
int allocatorArenas() {
  char* report = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&report, &size);
  malloc_info(0, stream);
  std::fclose(stream);
  int count = 0;
  for (std::string_view text(report, size);;) {
    const size_t at = text.find("<heap nr=");
    if (at == std::string_view::npos) break;
    ++count;
    text.remove_prefix(at + 1);
  }
  std::free(report);
  return count;
}

TEST(ThreadLimitsTest, ThreadsAllocateFromTheProgramsOneHeap) {
  std::thread([] {
    std::vector<char> block(64 << 10);  // past the thread's own cache of small blocks
    block[0] = 1;
  }).join();
  rt::computeAside([] {
    std::vector<char> block(64 << 10);
    block[0] = 1;
  });
  EXPECT_EQ(allocatorArenas(), 1);
}
#endif

}  // namespace
