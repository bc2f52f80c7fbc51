// What a figure must show, as a table, and one check that reads the figure back from the graphics
// model: each axes' tile, texts, limits, scale and font size, and each curve's line spec, width
// and x and y data point by point.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/run_settings.h"
#include "platform/graphics/graphics.h"

namespace engine_test {

struct Curve {
  // Every member has a default so that a table entry names only what it needs.
  std::string spec{};            // as given to the plot ("" for the default colour)
  std::vector<double> x{}, y{};  // y empty: the data is checked elsewhere, only its length here
  bool levels = false;           // y in dB: compared as levels (see expectLevelsNear)
  double width = 0.5;
};

struct Panel {  // one axes
  std::array<int, 3> tile{1, 1, 1};
  std::string title{}, xLabel{};
  std::vector<std::string> legend{};
  // Set limits; an axis without them must be automatic.
  std::optional<std::array<double, 2>> xLim{}, yLim{};
  std::string xScale = "linear";
  double fontSize = 10;
  std::vector<Curve> curves{};
};

struct Figure {
  double number = 0;
  std::vector<Panel> panels{};  // in creation order
  bool zoom = false;
};

// Texts compared piece by piece: the words exactly, the numbers in them to the five significant
// digits of the default number-to-text conversion.
inline void expectSameText(const std::string& got, const std::string& want) {
  static const std::regex number(R"(-?(\d+\.?\d*(e[-+]?\d+)?|Inf|NaN))");
  auto split = [](const std::string& text, std::vector<std::string>& words,
                  std::vector<double>& numbers) {
    std::string::const_iterator from = text.begin();
    for (std::sregex_iterator m(text.begin(), text.end(), number), end; m != end; ++m) {
      words.emplace_back(from, (*m)[0].first);
      numbers.push_back(std::strtod(m->str().c_str(), nullptr));
      from = (*m)[0].second;
    }
    words.emplace_back(from, text.end());
  };
  std::vector<std::string> gotWords, wantWords;
  std::vector<double> gotNumbers, wantNumbers;
  split(got, gotWords, gotNumbers);
  split(want, wantWords, wantNumbers);
  ASSERT_EQ(gotWords, wantWords) << "got \"" << got << "\", want \"" << want << "\"";
  for (size_t i = 0; i < wantNumbers.size(); ++i) {
    const double w = wantNumbers[i], g = gotNumbers[i];
    if (std::isfinite(w)) {
      EXPECT_NEAR(g, w, 1e-4 * std::max(std::fabs(w), 1e-3)) << "in \"" << got << "\"";
    } else {
      EXPECT_EQ(std::isnan(g), std::isnan(w)) << got;
    }
  }
}

// Point by point within `tolerance` times the largest magnitude of `want`.
inline void expectValuesNear(const std::vector<double>& got, const std::vector<double>& want,
                             double tolerance, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  double peak = 0;
  for (double w : want) peak = std::max(peak, std::fabs(w));
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_NEAR(got[i], want[i], tolerance * std::max(peak, 1.0)) << what << ", point " << i + 1;
  }
}

// Levels in dB: within 1e-6 dB where the level lies less than 100 dB below the largest one;
// further down, where rounding decides the digits, the amplitudes agree within 1e-9 of the
// largest amplitude (which takes minus infinity for an exact zero).
inline void expectLevelsNear(const std::vector<double>& got, const std::vector<double>& want,
                             const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  const double top = *std::max_element(want.begin(), want.end());
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] > top - 100) {
      ASSERT_NEAR(got[i], want[i], 1e-6) << what << ", point " << i + 1;
    } else {
      ASSERT_NEAR(std::pow(10, got[i] / 20), std::pow(10, want[i] / 20),
                  1e-9 * std::pow(10, top / 20))
          << what << ", point " << i + 1 << ": " << got[i] << " dB, want " << want[i];
    }
  }
}

inline std::vector<double> lineData(const nlohmann::json& line, const char* property) {
  return gfx::getProperty(line["handle"].get<double>(), property).realData();
}

inline void expectLimits(const nlohmann::json& axes, const char* axis,
                         const std::optional<std::array<double, 2>>& want) {
  const std::string name = std::string(axis) + "Lim";
  EXPECT_EQ(axes[name + "Mode"], want ? "manual" : "auto") << name;
  if (!want) return;
  for (int end = 0; end < 2; ++end) {
    const double w = (*want)[end];
    ASSERT_FALSE(axes[name][end].is_null()) << name;
    EXPECT_NEAR(axes[name][end].get<double>(), w, 1e-12 * std::max(std::fabs(w), 1.0)) << name;
  }
}

inline void expectFigure(const Figure& want) {
  SCOPED_TRACE("figure " + std::to_string(static_cast<int>(want.number)));
  const nlohmann::json got = figure(want.number);
  ASSERT_FALSE(got.is_null()) << "not drawn";
  EXPECT_EQ(got["zoom"], want.zoom);
  ASSERT_EQ(got["axes"].size(), want.panels.size());
  for (size_t p = 0; p < want.panels.size(); ++p) {
    SCOPED_TRACE("axes " + std::to_string(p + 1));
    const Panel& panel = want.panels[p];
    const nlohmann::json& axes = got["axes"][p];
    EXPECT_EQ(axes["tile"], nlohmann::json(panel.tile));
    expectSameText(axes["title"], panel.title);
    expectSameText(axes["xLabel"], panel.xLabel);
    ASSERT_EQ(axes["legend"].size(), panel.legend.size());
    for (size_t i = 0; i < panel.legend.size(); ++i)
      expectSameText(axes["legend"][i], panel.legend[i]);
    expectLimits(axes, "x", panel.xLim);
    expectLimits(axes, "y", panel.yLim);
    EXPECT_EQ(axes["xScale"], panel.xScale);
    EXPECT_EQ(axes["fontSize"], panel.fontSize);
    EXPECT_EQ(axes["hold"], false) << "curve hold left on";
    ASSERT_EQ(axes["lines"].size(), panel.curves.size());
    for (size_t c = 0; c < panel.curves.size(); ++c) {
      const Curve& curve = panel.curves[c];
      const nlohmann::json& line = axes["lines"][c];
      const std::string what = "curve " + std::to_string(c + 1);
      EXPECT_EQ(line["spec"], curve.spec) << what;
      EXPECT_EQ(line["width"], curve.width) << what;
      expectValuesNear(lineData(line, "XData"), curve.x, 1e-12, what + " x");
      const std::vector<double> y = lineData(line, "YData");
      if (curve.y.empty()) {
        EXPECT_EQ(y.size(), curve.x.size()) << what;
      } else if (curve.levels) {
        expectLevelsNear(y, curve.y, what + " y");
      } else {
        expectValuesNear(y, curve.y, 1e-9, what + " y");
      }
    }
  }
}

// 1, 2, ..., n (a curve drawn against its element numbers).
inline std::vector<double> elementNumbers(size_t n) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i + 1);
  return x;
}

}  // namespace engine_test
