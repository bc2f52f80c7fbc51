// The main window's start-up from its layout file and the dispatch of control events, headless
// (the graphics model without a front end). Runs from the build's share folder, next to bench/.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "panel/run_handler.h"
#include "platform/framework/handles_record.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/function_table.h"

namespace {

using rt::NumArray;

void enterShareFolder() {
  static const bool entered = [] {
    std::filesystem::current_path(
        std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "share");
    return true;
  }();
  (void)entered;
}

gfx::Handle startPanel() { return rt::callFunction("tavrin2", 1, {}).at(0).toDouble(); }

// A fresh model, the layout read and checked, 45 objects made, 13 creation handlers, the record
// built and stored, the logo read and drawn.
void BM_StartUp(benchmark::State& state) {
  enterShareFolder();
  rt::ConsoleCapture quiet;
  for (auto _ : state) {
    gfx::resetModel();
    benchmark::DoNotOptimize(startPanel());
  }
  gfx::resetModel();
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMicrosecond);

// One popup event: the dispatch through tavrin2 and the local table, the record fetched, changed
// and stored back, the empty "ans" echoed.
void BM_PopupEvent(benchmark::State& state) {
  enterShareFolder();
  rt::ConsoleCapture quiet;
  gfx::resetModel();
  const gfx::Handle window = startPanel();
  const gfx::Handle popup = fw::fetchHandles(window).field("Fs").toDouble();
  double item = 1;
  for (auto _ : state) {
    gfx::setProperty(popup, "Value", item);
    gfx::activateControl(popup);
    item = item == 7 ? 1 : item + 1;
    quiet.clear();
  }
  gfx::resetModel();
}
BENCHMARK(BM_PopupEvent)->Unit(benchmark::kMicrosecond);

// The run handler without the engine: 12 boxes read and converted, 21 echoes, the key wait.
void BM_RunHandlerWithoutEngine(benchmark::State& state) {
  enterShareFolder();
  rt::ConsoleCapture quiet;
  gfx::resetModel();
  panel::replaceEngineForTests([](const std::vector<NumArray>&) {});
  const gfx::Handle window = startPanel();
  const gfx::Handle run = fw::fetchHandles(window).field("run1").toDouble();
  for (auto _ : state) {
    gfx::activateControl(run);
    quiet.clear();
  }
  panel::replaceEngineForTests(nullptr);
  gfx::resetModel();
}
BENCHMARK(BM_RunHandlerWithoutEngine)->Unit(benchmark::kMicrosecond);

}  // namespace
