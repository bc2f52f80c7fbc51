#include "platform/qt/graphics_system.h"

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "platform/graphics/graphics.h"
#include "platform/qt/front_end.h"
#include "platform/runtime/error.h"
#include "platform/runtime/pump.h"

namespace qtfront {
namespace {

struct GraphicsSystem {
  // QApplication keeps the count and the words it was made from for its whole life.
  std::vector<std::string> words;
  std::vector<char*> argv;
  int argc = 0;
  std::unique_ptr<QApplication> application;
  std::unique_ptr<FrontEnd> frontEnd;
};

std::unique_ptr<GraphicsSystem>& running() {
  static std::unique_ptr<GraphicsSystem> system;
  return system;
}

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

void startGraphicsSystem(int argc, char** argv) {
  auto& system = running();
  if (system) return;
  if (QApplication::instance() == nullptr) requireDisplay();
  system = std::make_unique<GraphicsSystem>();
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    system->words.emplace_back(argv[i]);
  }
  if (system->words.empty()) system->words.emplace_back("tavrin2");
  for (std::string& word : system->words) system->argv.push_back(word.data());
  system->argv.push_back(nullptr);
  system->argc = static_cast<int>(system->words.size());
  if (QApplication::instance() == nullptr) {
    system->application = std::make_unique<QApplication>(system->argc, system->argv.data());
  }
  QApplication::setQuitOnLastWindowClosed(false);  // the waits end by the model, not by Qt
  system->frontEnd = std::make_unique<FrontEnd>();
  FrontEnd* frontEnd = system->frontEnd.get();
  rt::setPumpHook([frontEnd] { frontEnd->pump(); });
  gfx::setKeyPressWaitHook([frontEnd] { frontEnd->waitForKeyPress(); });
}

void waitForAllWindowsClosed() {
  if (auto& system = running()) system->frontEnd->waitForAllWindowsClosed();
}

void stopGraphicsSystem() {
  auto& system = running();
  if (!system) return;
  gfx::setKeyPressWaitHook(nullptr);
  rt::setPumpHook(nullptr);
  system->frontEnd.reset();
  system->application.reset();
  system.reset();
}

bool renderFigureToPng(gfx::Handle window, const std::string& path, int width, int height) {
  auto& system = running();
  if (!system || width < 1 || height < 1) return false;
  return system->frontEnd->renderToPng(window, path, width, height);
}

std::vector<gfx::Handle> windowsOnScreen() {
  auto& system = running();
  if (!system) return {};
  system->frontEnd->sync();
  return system->frontEnd->windowsOnScreen();
}

}  // namespace qtfront
