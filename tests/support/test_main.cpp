// Test programs start here: the graphics model runs headless and Qt (where a test uses it) runs
// on its offscreen platform, so no test needs a display. TAVRIN_SHARE_DIR names the build's
// share folder (layout file, logo, stored excerpts) for tests that need those files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/runtime/allocation_failure.h"
#include "platform/runtime/program_files.h"
#include "platform/runtime/thread_limits.h"

// Defaults of the sanitizer run-times (read before main): allocations too large for the machine
// fail instead of aborting, as the program's memory checks expect; Qt's own allocations would
// drown a leak report.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:detect_leaks=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
  // Threads are bounded as the program bounds them, before any starts.
  rt::limitThreadReservations();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TAVRIN_SHARE_DIR", TAVRIN_SHARE_DIR, 0);
  // The program's own files are where each test puts them: none is taken from the build's share
  // folder behind a test's back.
  rt::setProgramDataFolder({});
  rt::installAllocationFailureHandler();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
