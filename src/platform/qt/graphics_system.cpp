#include "platform/qt/graphics_system.h"

#include <QApplication>
#include <cstdlib>

#include "platform/graphics/graphics.h"
#include "platform/qt/front_end.h"
#include "platform/runtime/error.h"
#include "platform/runtime/pump.h"

namespace qtfront {

struct GraphicsSystem::State {
  // QApplication keeps the count and the words it was made from for its whole life.
  std::vector<std::string> words;
  std::vector<char*> argv;
  int argc = 0;
  std::unique_ptr<QApplication> application;  // none when one was there already
  std::unique_ptr<FrontEnd> frontEnd;
};

namespace {

// The front end of the running system; a plain pointer, so nothing is left to destroy at exit.
FrontEnd* runningFrontEnd = nullptr;

// Qt ends the process when it finds no display to open windows on; say so as an error instead.
void requireDisplay() {
#if defined(__linux__)
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (!set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    throw rt::Error(
        "There is no display to open windows on (neither DISPLAY nor WAYLAND_DISPLAY is set; "
        "QT_QPA_PLATFORM=offscreen runs without one).",
        rt::ErrorKind::Device);
  }
#endif
}

}  // namespace

GraphicsSystem::GraphicsSystem() = default;

GraphicsSystem::~GraphicsSystem() { stop(); }

void GraphicsSystem::start(int argc, char** argv) {
  if (state_) return;
  if (runningFrontEnd != nullptr) {
    throw rt::Error("The graphics system is already running; it cannot be started twice.",
                    rt::ErrorKind::Device);
  }
  if (QApplication::instance() == nullptr) requireDisplay();
  auto state = std::make_unique<State>();
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    state->words.emplace_back(argv[i]);
  }
  if (state->words.empty()) state->words.emplace_back("tavrin2");
  for (std::string& word : state->words) state->argv.push_back(word.data());
  state->argv.push_back(nullptr);
  state->argc = static_cast<int>(state->words.size());
  if (QApplication::instance() == nullptr) {
    state->application = std::make_unique<QApplication>(state->argc, state->argv.data());
  }
  QApplication::setQuitOnLastWindowClosed(false);  // the waits end by the model, not by Qt
  state->frontEnd = std::make_unique<FrontEnd>();
  FrontEnd* frontEnd = state->frontEnd.get();
  rt::setPumpHook([frontEnd] { frontEnd->pump(); });
  gfx::setKeyPressWaitHook([frontEnd] { frontEnd->waitForKeyPress(); });
  runningFrontEnd = frontEnd;
  state_ = std::move(state);
}

void GraphicsSystem::stop() {
  if (!state_) return;
  gfx::setKeyPressWaitHook(nullptr);
  rt::setPumpHook(nullptr);
  runningFrontEnd = nullptr;
  state_->frontEnd.reset();
  state_->application.reset();
  state_.reset();
}

void waitForAllWindowsClosed() {
  if (runningFrontEnd != nullptr) runningFrontEnd->waitForAllWindowsClosed();
}

bool renderFigureToPng(gfx::Handle window, const std::string& path, int width, int height) {
  if (runningFrontEnd == nullptr || width < 1 || height < 1) return false;
  return runningFrontEnd->renderToPng(window, path, width, height);
}

std::vector<gfx::Handle> windowsOnScreen() {
  if (runningFrontEnd == nullptr) return {};
  runningFrontEnd->sync();
  return runningFrontEnd->windowsOnScreen();
}

}  // namespace qtfront
