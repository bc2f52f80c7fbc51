/*
 * Starts a virtual X display and checks that Qt, over xcb in a child process, sees a 1920x1080
 * primary screen at 24 bits while the display object lives. The display's socket file must exist
 * inside that scope and be gone once the object is destroyed. A second test hides Xvfb by pointing
 * PATH nowhere and expects an empty name and a fixed problem text.
 */
#include "virtual_display.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_cases.h"

namespace {

TEST(VirtualDisplay, ServesA1920x1080ScreenAt24BitsWhileItLives) {
  std::string socket;
  {
    const bench_runs::VirtualDisplay display;
    // A missing server skips the test; any other problem fails the next assertion.
    if (display.problem().find("missing") != std::string::npos) GTEST_SKIP() << display.problem();
    ASSERT_FALSE(display.name().empty()) << display.problem();
    struct Screen {
      int width = 0, height = 0, depth = 0;
    };
    const auto screen = bench_runs::inChildProcess<Screen>([&] {
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      setenv("DISPLAY", display.name().c_str(), 1);
      int argc = 1;
      char name[] = "bench_tests";
      char* argv[] = {name, nullptr};
      const QGuiApplication application(argc, argv);
      const QScreen* shown = QGuiApplication::primaryScreen();
      return Screen{shown->geometry().width(), shown->geometry().height(), shown->depth()};
    });
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->width, 1920);
    EXPECT_EQ(screen->height, 1080);
    EXPECT_EQ(screen->depth, 24);
    // The socket name is the display name without its first character, appended to the X socket
    // folder.
    socket = "/tmp/.X11-unix/X" + display.name().substr(1);
    EXPECT_TRUE(std::filesystem::exists(socket)) << socket;
  }
  EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
}

TEST(VirtualDisplay, SaysSoWhenXvfbIsMissing) {
  const std::string path = std::getenv("PATH");
  setenv("PATH", "/nonexistent", 1);
  const bench_runs::VirtualDisplay display;
  // PATH is restored right after construction, so later tests run with their usual search path.
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(display.name().empty());
  EXPECT_EQ(display.problem(), "Xvfb is missing (package xvfb; scripts/setup installs it)");
}

}  // namespace
