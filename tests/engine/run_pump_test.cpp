// A run lets the windows catch up and repaint after each figure it draws, the spectrogram passes
// included, so no window freezes while it computes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/run_settings.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/pump.h"

namespace {

TEST(RunPump, EveryFigureIsFollowedByAPumpBeforeTheNextOneIsDrawn) {
  rt::ConsoleCapture console;
  gfx::resetModel();
  gfx::clearSelectionLog();
  // At each pump: how many figure selections the run had made by then.
  std::vector<size_t> pumpsAfter;
  rt::setPumpHook([&pumpsAfter] { pumpsAfter.push_back(gfx::selectionLog().size()); });
  engine_test::RunSettings run;
  run.verbosity = "High";
  run.plotspect = 1;
  run.run();
  rt::setPumpHook(nullptr);

  const std::vector<double> selections = gfx::selectionLog();
  ASSERT_EQ(engine_test::drawingOrder().size(), 22u);
  for (size_t i = 1; i < selections.size(); ++i) {
    if (selections[i] == selections[i - 1]) continue;
    EXPECT_NE(std::find(pumpsAfter.begin(), pumpsAfter.end(), i), pumpsAfter.end())
        << "no pump between figure " << selections[i - 1] << " and figure " << selections[i];
  }
}

}  // namespace
