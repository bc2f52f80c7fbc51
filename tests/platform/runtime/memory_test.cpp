/*
 * Tests how the runtime reports memory room. The first test runs in a forked child so that an
 * address-space limit set there does not narrow the test process. The child reports its verdict
 * through its exit code, and the parent decodes it. The second test shows that a scoped
 * MemoryCeiling replaces the machine's room while it lives, and that requireMemory measures
 * requests against that ceiling.
 */
#include "platform/runtime/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/runtime/error.h"
#include "platform/runtime/memory_ceiling.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Reads the VmSize entry of /proc/self/status, which is given in KiB, and returns it in bytes.
// Returns 0 if the entry is never found.
double addressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string key;
  double kib = 0;
  while (status >> key) {
    if (key == "VmSize:" && status >> kib) return kib * 1024;
    // Skips the rest of a line that is not VmSize, so the next token read is the following key.
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

TEST(MemoryRoomTest, TheAddressSpaceLimitNarrowsTheRoomAndIsNamed) {
  // In a child: the limit stays with it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The limit is the current size plus 512 MiB, so the room left under it starts at just below
    // 512 MiB.
    const double limit = addressSpaceInUse() + 512 * kMiB;
    const rlimit narrow{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    // Exit code 2 separates a failed setrlimit from a wrong result, which exits with 1.
    if (setrlimit(RLIMIT_AS, &narrow) != 0) _exit(2);
    const rt::MemoryRoom room = rt::memoryRoom();
    // Nine tenths of what is left (reading the room takes a little address space itself).
    const bool named = room.where == "left under the address-space limit";
    // The lower bound, nine tenths of 448 MiB, allows up to 64 MiB to be taken up between setting
    // the limit and reading the room.
    const bool sized = room.bytes > 0.9 * 448 * kMiB && room.bytes <= 0.9 * 512 * kMiB;
    _exit(named && sized ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong room or limit; 2: no limit could be set";
}

TEST(MemoryRoomTest, ACeilingStandsInForASmallMachine) {
  const double before = rt::memoryRoom().bytes;
  {
    const rt::MemoryCeiling small(64 * kMiB);
    // While the ceiling lives, the room equals the ceiling exactly, and it is reported as what the
    // system has available.
    EXPECT_EQ(rt::memoryRoom().bytes, 64 * kMiB);
    EXPECT_EQ(rt::memoryRoom().where, "the system has available");
    try {
      rt::requireMemory(65 * kMiB, "a block");
      ADD_FAILURE() << "65 MiB fitted into 64";
    } catch (const rt::Error& error) {
      EXPECT_EQ(error.message(),
                "Out of memory: a block needs about 65.0 MiB, more than the 64.0 MiB the system "
                "has available.");
    }
    EXPECT_NO_THROW(rt::requireMemory(63 * kMiB, "a block"));
  }
  // Once the ceiling's scope has ended, the room is the machine's own again.
  EXPECT_GT(rt::memoryRoom().bytes, 64 * kMiB);
  EXPECT_GE(before, 64 * kMiB);
}

}  // namespace
