// Every graphics test starts from an empty model and reads it back through describeModel().
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/graphics/describe.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/error.h"

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { gfx::resetModel(); }
  void TearDown() override { gfx::resetModel(); }

  static nlohmann::json model() { return nlohmann::json::parse(gfx::describeModel()); }

  // The description of the window with this handle (null when there is none).
  static nlohmann::json window(double handle) {
    const nlohmann::json all = model();
    for (const auto& w : all["windows"]) {
      if (w["handle"].get<double>() == handle) return w;
    }
    return nullptr;
  }
};

// The graphics error a call raises, or a failure when it raises none.
inline std::string graphicsError(const std::function<void()>& call) {
  try {
    call();
  } catch (const rt::Error& error) {
    EXPECT_EQ(error.kind(), rt::ErrorKind::Graphics) << error.message();
    return error.message();
  }
  ADD_FAILURE() << "no error was raised";
  return {};
}
