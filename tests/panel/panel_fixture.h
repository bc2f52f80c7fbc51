// The main window opened by `tavrin2` from the shipped layout file, in the folder that holds it
// and the logo, with the engine replaced by a recorder and the console captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "panel/run_handler.h"
#include "platform/framework/handles_record.h"
#include "platform/graphics/describe.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/function_table.h"

namespace panel_test {

using rt::NumArray;
using json = nlohmann::json;

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* share = std::getenv("TAVRIN_SHARE_DIR");
    ASSERT_NE(share, nullptr) << "tests run with TAVRIN_SHARE_DIR set (see tests/CMakeLists.txt)";
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(share);
    gfx::resetModel();
    panel::replaceEngineForTests([this](const std::vector<NumArray>& settings) {
      engineCalls.push_back(settings);
      if (engineFails) engineFails();
    });
    console_ = std::make_unique<rt::ConsoleCapture>();
  }

  void TearDown() override {
    console_.reset();
    panel::replaceEngineForTests(nullptr);
    gfx::resetModel();
    std::filesystem::current_path(previousFolder_);
  }

  // Starts the panel as the main routine does: tavrin2 with the words, one result.
  gfx::Handle start(std::vector<NumArray> words = {}) {
    const auto results = rt::callFunction("tavrin2", 1, std::move(words));
    window = results.at(0).toDouble();
    console_->clear();
    return window;
  }

  NumArray handles() const { return fw::fetchHandles(window); }
  gfx::Handle control(std::string_view tag) const { return handles().field(tag).toDouble(); }
  bool visible(std::string_view tag) const {
    return gfx::getProperty(control(tag), "Visible").textEquals("on");
  }
  void setVisible(std::string_view tag, bool on) {
    gfx::setProperty(control(tag), "Visible", on ? "on" : "off");
  }

  // What a user does: type into a box, choose a popup item, tick a box, press a button.
  void type(std::string_view tag, std::string_view text) {
    gfx::setProperty(control(tag), "String", text);
    gfx::activateControl(control(tag));
  }
  void choose(std::string_view tag, double value) {
    gfx::setProperty(control(tag), "Value", value);
    gfx::activateControl(control(tag));
  }
  void press(std::string_view tag) { gfx::activateControl(control(tag)); }

  std::string console() const { return console_->text(); }
  void clearConsole() { console_->clear(); }
  static json model() { return json::parse(gfx::describeModel()); }

  gfx::Handle window = 0;
  std::vector<std::vector<NumArray>> engineCalls;
  std::function<void()> engineFails;

 private:
  std::filesystem::path previousFolder_;
  std::unique_ptr<rt::ConsoleCapture> console_;
};

}  // namespace panel_test
