// Test programs start here: the graphics model runs headless and Qt (where a test uses it) runs
// on its offscreen platform, so no test needs a display. Tests find the layout file, the logo
// and the stored excerpts through TAVRIN_SHARE_DIR (the build's share folder).
#include <gtest/gtest.h>

#include <cstdlib>

// Read by the sanitizers before main: large allocations fail with null instead of aborting (the
// out-of-memory checks rely on it), no leak report, and stop at the first undefined behaviour.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:detect_leaks=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TAVRIN_SHARE_DIR", TAVRIN_TEST_SHARE_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
