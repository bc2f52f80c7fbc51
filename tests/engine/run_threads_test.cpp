// A whole "High" run draws the same figures on one thread as on all the machine's cores: the
// spectrograms and the long curves of the detailed figures are spread over the cores, and what
// each computes must not depend on it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/run_checks.h"
#include "engine/run_settings.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/parallel.h"
#include "platform/signal/uniform.h"

namespace {

// Every curve's y values and every image's and mesh's display values, figure by figure.
std::vector<std::vector<double>> drawnValues(const std::vector<double>& figures) {
  std::vector<std::vector<double>> drawn;
  for (double number : figures) {
    const nlohmann::json window = engine_test::figure(number);
    for (const auto& axes : window["axes"]) {
      for (const auto& line : axes["lines"]) {
        drawn.push_back(gfx::getProperty(line["handle"].get<double>(), "YData").realData());
      }
      for (const char* kind : {"images", "surfaces"}) {
        for (const auto& grid : axes[kind]) {
          const auto& values = gfx::displayGrid(grid["handle"].get<double>()).values;
          drawn.emplace_back(values.begin(), values.end());
        }
      }
    }
  }
  return drawn;
}

TEST(RunThreadsTest, AHighRunDrawsTheSameOnOneThreadAsOnAll) {
  rt::ConsoleCapture console;
  engine_test::RunSettings run;
  run.Fs = 1024;
  run.fo = {100, 300};
  run.f0 = 20;
  run.f1 = 400;
  run.verbosity = "High";
  run.plotspect = 1;
  const std::vector<double> figures = engine_test::runFigures("High", 1);

  std::vector<std::vector<double>> drawn[2];
  for (int threads : {1, 0}) {
    gfx::resetModel();
    rt::setWorkerThreads(threads);
    const dsp::UniformSeedForTests sameBursts(3);
    run.run();
    drawn[threads == 0] = drawnValues(figures);
  }
  rt::setWorkerThreads(0);
  ASSERT_EQ(drawn[0].size(), drawn[1].size());
  ASSERT_GT(drawn[0].size(), 30u) << "every curve, image and mesh of the run";
  for (size_t i = 0; i < drawn[0].size(); ++i) {
    ASSERT_EQ(drawn[0][i].size(), drawn[1][i].size()) << "drawing " << i;
    for (size_t k = 0; k < drawn[0][i].size(); ++k) {
      const double one = drawn[0][i][k], all = drawn[1][i][k];
      ASSERT_TRUE(one == all || (std::isnan(one) && std::isnan(all)))
          << "drawing " << i << ", value " << k << ": " << one << " on one thread, " << all
          << " on " << rt::workerThreads();
    }
  }
}

}  // namespace
