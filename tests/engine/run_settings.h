// A run's 17 settings with sensible defaults, and reading back what a run drew.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/graphics/describe.h"
#include "platform/runtime/function_table.h"
#include "platform/runtime/num_array.h"

namespace engine_test {

struct RunSettings {
  double f0 = 20, f1 = 2000;
  std::string path = ".";
  double play = 0, Fs = 4096;
  std::string xscale = "Linear";
  double savfiles = 0;
  std::vector<double> fo = {500, 1500}, Q = {5, 10}, peak_dip = {10, 6}, thresh = {-20, -20};
  std::string source1 = "Pink noise bursts", user_input, verbosity = "Low";
  double plotspect = 0, lenburst = 0.5, gain1 = 1;

  // The run through the function table, as the program calls it by name.
  void run() const {
    using rt::NumArray;
    rt::callFunction(
        "mivast1_pink2002f", 0,
        {NumArray::scalar(f0), NumArray::scalar(f1), NumArray::text(path), NumArray::scalar(play),
         NumArray::scalar(Fs), NumArray::text(xscale), NumArray::scalar(savfiles),
         NumArray::row(fo), NumArray::row(Q), NumArray::row(peak_dip), NumArray::row(thresh),
         NumArray::text(source1), NumArray::text(user_input), NumArray::text(verbosity),
         NumArray::scalar(plotspect), NumArray::scalar(lenburst), NumArray::scalar(gain1)});
  }
};

inline nlohmann::json model() { return nlohmann::json::parse(gfx::describeModel()); }

// The window of figure `number`, or null.
inline nlohmann::json figure(double number) {
  const nlohmann::json described = model();
  for (const auto& window : described["windows"]) {
    if (window["number"].is_number() && window["number"].get<double>() == number) return window;
  }
  return nullptr;
}

// Figures in the order they were selected, repeated selections of one figure counted once.
inline std::vector<double> drawingOrder() {
  std::vector<double> order;
  for (double f : gfx::selectionLog()) {
    if (order.empty() || order.back() != f) order.push_back(f);
  }
  return order;
}

}  // namespace engine_test
