// Test programs start here: the graphics model runs headless and Qt (where a test uses it) runs
// on its offscreen platform, so no test needs a display.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
