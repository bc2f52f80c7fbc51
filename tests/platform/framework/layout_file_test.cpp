// The layout file is checked before anything is made; every refusal names the file and, for an
// object, its number and tag.
#include "platform/framework/layout_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/graphics/graphics.h"
#include "platform/runtime/error.h"

namespace {

// Expects a File-kind rt::Error and returns its message. An accepted text records a failure and
// returns "", so the caller's find checks fail as well.
std::string refusal(const std::string& text) {
  try {
    fw::parseLayout(text, "panel.fig");
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.kind(), rt::ErrorKind::File);
    return e.message();
  }
  ADD_FAILURE() << "accepted: " << text;
  return "";
}

// The keys without the outer braces. Tests wrap it in "{…}" and add keys, or cut its closing brace
// to add keys inside "window".
const std::string kHead = R"("format": "tavrin2 layout", "version": 1, "window": {"name": "P"})";

// Objects are counted from 1. An object with a tag is named as number and quoted tag; one without
// a tag is named by its number alone.
TEST(LayoutFile, MalformedLayoutsAreRefusedWithTheFileAndTheFaultNamed) {
  struct Case {
    std::string text;
    std::string says;
  } cases[] = {
      {"{\"format\": ", "The layout file \"panel.fig\" is not valid: it is not JSON ("},
      {"[1, 2]", "it must hold one JSON object."},
      {R"({"format": "other", "version": 1, "window": {}})",
       "its \"format\" must be \"tavrin2 layout\"."},
      {R"({"format": "tavrin2 layout", "version": 2, "window": {}})", "its \"version\" must be 1."},
      {R"({"format": "tavrin2 layout", "version": 1})", "it has no \"window\"."},
      {"{" + kHead + R"(, "extra": 1})", "it has an unknown key \"extra\"."},
      {R"({"format": "tavrin2 layout", "version": 1, "window": {"singleInstance": "yes"}})",
       "\"singleInstance\" must be true or false."},
      {"{" + kHead + R"(, "objects": {}})", "\"objects\" must be a list."},
      {"{" + kHead + R"(, "objects": [{"tag": "f01"}]})",
       "object 1 (\"f01\"): it has no \"style\"."},
      {"{" + kHead + R"(, "objects": [{"style": "edit"}, {"style": "slider", "tag": "s"}]})",
       "object 2 (\"s\"): its style \"slider\" is unknown."},
      {"{" + kHead + R"(, "objects": [{"style": "edit", "tag": "a", "colour": "red"}]})",
       "object 1 (\"a\"): it has an unknown key \"colour\"."},
      {"{" + kHead + R"(, "objects": [{"style": "edit", "position": [1, "2"]}]})",
       "object 1: \"position\" must be a text, a number, a list of numbers or a list of texts."},
  };
  for (const Case& c : cases) {
    const std::string message = refusal(c.text);
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    // rfind from position 0 returning 0 is a starts-with test: every refusal must begin by naming
    // the file.
    EXPECT_EQ(message.rfind("The layout file \"panel.fig\" is not valid: ", 0), 0u) << message;
  }
}

TEST(LayoutFile, TheWindowIsResizableUnlessTheLayoutSaysResizeFalse) {
  gfx::resetModel();
  // No "resize" key and true both give "on"; only false gives "off".
  for (const auto& [resize, property] :
       {std::pair{"", "on"}, std::pair{R"(, "resize": true)", "on"},
        std::pair{R"(, "resize": false)", "off"}}) {
    const fw::Layout layout = fw::parseLayout(
        std::string(R"({"format": "tavrin2 layout", "version": 1, "window": {"name": "P")") +
            resize + "}}",
        "panel.fig");
    EXPECT_EQ(gfx::getProperty(fw::createLayoutWindow(layout), "Resize").toUtf8(), property)
        << resize;
  }
  // A figure not made from a layout is resizable too.
  EXPECT_EQ(gfx::getProperty(gfx::selectFigure(100), "Resize").toUtf8(), "on");
  // Cutting the last character of kHead drops the window's closing brace, so "resize" lands inside
  // "window".
  EXPECT_EQ(refusal("{" + kHead.substr(0, kHead.size() - 1) + R"(, "resize": "no"}})"),
            "The layout file \"panel.fig\" is not valid: \"resize\" must be true or false.");
}

// "maybe" passes the parse and is refused only when the graphics model sets it on the second
// object.
TEST(LayoutFile, AValueTheGraphicsModelRefusesRemovesTheHalfMadeWindow) {
  gfx::resetModel();
  const fw::Layout layout = fw::parseLayout(
      "{" + kHead +
          R"(, "objects": [{"style": "edit", "tag": "a"}, {"style": "edit", "tag": "b", "visible": "maybe"}]})",
      "panel.fig");
  const gfx::Handle window = fw::createLayoutWindow(layout);
  // The window is made hidden before any object is added.
  EXPECT_EQ(gfx::getProperty(window, "Visible").toUtf8(), "off");
  try {
    // The per-object callback does nothing; only the refusal matters here.
    fw::addLayoutObjects(window, layout, [](gfx::Handle, const std::string&) {});
    ADD_FAILURE() << "accepted";
  } catch (const rt::Error& e) {
    EXPECT_EQ(
        e.message().rfind("The layout file \"panel.fig\" is not valid: object 2 (\"b\"): ", 0), 0u)
        << e.message();
  }
  // After the refusal the window handle is no longer valid, so no half-filled window is left
  // behind.
  EXPECT_FALSE(gfx::isHandle(window));
}

}  // namespace
