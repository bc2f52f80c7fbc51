// Property read and write by handle and name.
#include <cctype>
#include <string>
#include <vector>

#include "graphics_fixture.h"
#include "platform/graphics/model.h"
#include "platform/runtime/console.h"

namespace {

using json = nlohmann::json;
using rt::NumArray;

// Empty subclass of GraphicsTest, giving the tests below the suite name Properties.
class Properties : public GraphicsTest {};

// Casting to unsigned char before tolower keeps negative char values out of its domain, where the
// call would be undefined.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(Properties, NamesMatchWithoutRegardToLetterCase) {
  gfx::selectFigure(1);
  const gfx::Handle axes = gfx::currentAxes();
  // Set with a lower-case name, then read back in three spellings.
  gfx::setProperty(axes, "fontsize", 8);
  for (const char* name : {"FontSize", "fontsize", "FONTSIZE"}) {
    EXPECT_EQ(gfx::getProperty(axes, name).toDouble(), 8) << name;
  }
  // Controls follow the same case-free naming as axes, shown on a checkbox's Value.
  const gfx::Handle box = gfx::createControl(gfx::createWindow(), "checkbox");
  gfx::setProperty(box, "value", 1);
  EXPECT_EQ(gfx::getProperty(box, "Value").toDouble(), 1);
  gfx::setProperty(box, "Value", 0);
  EXPECT_EQ(gfx::getProperty(box, "value").toDouble(), 0);
}

TEST_F(Properties, UnknownNamesAreRefused) {
  gfx::selectFigure(1);
  const gfx::Handle axes = gfx::currentAxes();
  std::string message = graphicsError([&] { gfx::setProperty(axes, "FontSise", 8); });
  // The message quotes the unknown name in double quotes and names the object kind, "axes".
  EXPECT_NE(message.find("\"FontSise\""), std::string::npos) << message;
  EXPECT_NE(message.find("axes"), std::string::npos) << message;
  graphicsError([&] { gfx::getProperty(axes, "Colour"); });
  // A name of another kind of object is unknown here: "LineWidth" belongs to lines.
  graphicsError([&] { gfx::setProperty(axes, "LineWidth", 2); });
  // Type is a known name but read-only, so the refusal must mention reading.
  message = graphicsError([&] { gfx::setProperty(axes, "Type", "line"); });
  EXPECT_NE(message.find("read"), std::string::npos) << message;
  // 77.5 is not the handle of any object, and the message must quote that number.
  message = graphicsError([] { gfx::setProperty(77.5, "Visible", "on"); });
  EXPECT_NE(message.find("77.5"), std::string::npos) << message;
}

TEST_F(Properties, BadValuesAreRefusedAndLeaveTheValueAsItWas) {
  gfx::selectFigure(1);
  const gfx::Handle axes = gfx::currentAxes();
  const gfx::Handle line = gfx::linePlot(NumArray::row({1, 2}));
  const gfx::Handle edit = gfx::createControl(gfx::createWindow(), "edit");
  struct Case {
    gfx::Handle object;
    const char* name;
    NumArray value;
  };
  // Each value is bad in its own way: reversed, three long or infinite limits; a negative or text
  // font size; an unknown scale, mode or on/off word; zero or text width; an unknown colour name
  // or a component above 1; an unknown unit; NaN; a number for text; and a negative width in
  // figure 1's Position.
  const Case cases[] = {
      {axes, "XLim", NumArray::row({2, 1})},
      {axes, "XLim", NumArray::row({0, 1, 2})},
      {axes, "YLim", NumArray::row({1, INFINITY})},
      {axes, "fontsize", NumArray::scalar(-1)},
      {axes, "fontsize", NumArray::text("8")},
      {axes, "xscale", NumArray::text("Logarithmic")},
      {axes, "XLimMode", NumArray::text("fixed")},
      {axes, "Visible", NumArray::text("maybe")},
      {line, "LineWidth", NumArray::scalar(0)},
      {line, "LineWidth", NumArray::text("thick")},
      {edit, "BackgroundColor", NumArray::text("purple")},
      {edit, "BackgroundColor", NumArray::row({1, 2, 0})},
      {edit, "Units", NumArray::text("furlongs")},
      {edit, "Value", NumArray::scalar(NAN)},
      {edit, "String", NumArray::scalar(5)},
      {1, "Position", NumArray::row({0, 0, -1, 5})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value is captured as display text, so values of any type can be compared before and
    // after.
    const std::string before = rt::displayText(gfx::getProperty(c.object, c.name));
    const std::string message = graphicsError([&] { gfx::setProperty(c.object, c.name, c.value); });
    // Both sides are lower-cased, so the message may spell the name in any case.
    EXPECT_NE(lower(message).find(lower(c.name)), std::string::npos) << message;
    // A refused write leaves the earlier value in place.
    EXPECT_EQ(rt::displayText(gfx::getProperty(c.object, c.name)), before);
  }
}

TEST_F(Properties, TheThreeScaleTextsOfARunGiveLinearLinearAndLog) {
  gfx::selectFigure(1);
  const gfx::Handle axes = gfx::currentAxes();
  // The abbreviations and full words are matched without regard to case and normalised to "linear"
  // or "log"; "Logarithmic" is refused (see the bad-values test).
  for (const auto& [text, scale] : std::vector<std::pair<const char*, const char*>>{
           {"Lin", "linear"}, {"Log", "log"}, {"Linear", "linear"}, {"log", "log"}}) {
    gfx::setProperty(axes, "xscale", text);
    EXPECT_EQ(gfx::getProperty(axes, "XScale").toUtf8(), scale) << text;
  }
}

TEST_F(Properties, SettingLimitsFixesThemAndAutoFitsTheDataAgain) {
  gfx::selectFigure(1);
  // x is 2, 4, 6 and y is -1, 5, 3.
  gfx::linePlot(NumArray::row({2, 4, 6}), NumArray::row({-1, 5, 3}));
  const gfx::Handle axes = gfx::currentAxes();
  EXPECT_EQ(gfx::getProperty(axes, "XLimMode").toUtf8(), "auto");
  // Pairs are applied in order, so the limits are set and then marked manual.
  gfx::setProperties(axes,
                     {{"XLim", NumArray::row({0, 10})}, {"XLimMode", NumArray::text("manual")}});
  EXPECT_EQ(gfx::getProperty(axes, "XLim").realData(), (std::vector<double>{0, 10}));
  gfx::setProperty(axes, "XLimMode", "auto");
  // Back in automatic mode the limits refit to the data's extremes with no margin: x [2, 6], y
  // [-1, 5].
  EXPECT_EQ(gfx::getProperty(axes, "XLim").realData(), (std::vector<double>{2, 6}));
  EXPECT_EQ(gfx::getProperty(axes, "YLim").realData(), (std::vector<double>{-1, 5}));
}

TEST_F(Properties, SeveralPairsApplyInOrderUpToARefusedOne) {
  gfx::selectFigure(1);
  const gfx::Handle axes = gfx::currentAxes();
  graphicsError([&] {
    // The font size applies, "Bogus" throws, and the XLim pair after it is never reached.
    gfx::setProperties(axes, {{"fontsize", NumArray::scalar(8)},
                              {"Bogus", NumArray::scalar(1)},
                              {"XLim", NumArray::row({0, 3})}});
  });
  EXPECT_EQ(gfx::getProperty(axes, "FontSize").toDouble(), 8);
  // An XLimMode still "auto" shows that the XLim pair after the refused name was not applied.
  EXPECT_EQ(gfx::getProperty(axes, "XLimMode").toUtf8(), "auto");
}

TEST_F(Properties, FiguresTakeTheWindowPropertiesOfStartUpWords) {
  const gfx::Handle figure = gfx::selectFigure(3);
  // A figure accepts visibility, name, colour by name, units and position in one call.
  gfx::setProperties(figure, {{"Visible", NumArray::text("off")},
                              {"Name", NumArray::text("tavrin2")},
                              {"Color", NumArray::text("white")},
                              {"Units", NumArray::text("Pixels")},
                              {"Position", NumArray::row({10, 20, 300, 200})}});
  // The model stores Visible as a boolean, and "white" reads back as [1 1 1].
  EXPECT_EQ(window(3)["visible"], false);
  EXPECT_EQ(window(3)["name"], "tavrin2");
  EXPECT_EQ(gfx::getProperty(figure, "color").realData(), (std::vector<double>{1, 1, 1}));
  // "Pixels" is stored in lower case.
  EXPECT_EQ(gfx::getProperty(figure, "units").toUtf8(), "pixels");
  EXPECT_EQ(gfx::getProperty(figure, "position").realData(),
            (std::vector<double>{10, 20, 300, 200}));
  EXPECT_EQ(gfx::getProperty(figure, "Number").toDouble(), 3);
  // Both the name and the value are matched without regard to case; the value reads back as "on".
  gfx::setProperty(figure, "VISIBLE", "On");
  EXPECT_EQ(gfx::getProperty(figure, "Visible").toUtf8(), "on");
}

TEST_F(Properties, LinesTakeAWidth) {
  gfx::selectFigure(106);
  const gfx::Handle h = gfx::linePlot(NumArray::row({1, 2, 3}), "b:");
  gfx::setProperty(h, "LineWidth", 2);
  // The model records LineWidth under the key "width".
  EXPECT_EQ(window(106)["axes"][0]["lines"][0]["width"], 2);
  // Only y was given, so XData holds element numbers 1..3, which here match the y values.
  EXPECT_EQ(gfx::getProperty(h, "XData").realData(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(gfx::getProperty(h, "Parent").toDouble(), gfx::currentAxes());
}

TEST_F(Properties, TheRootHoldsTheDefaultControlBackground) {
  // The root is addressed by kRootHandle here and by 0 further down.
  const NumArray colour = gfx::getProperty(gfx::kRootHandle, "defaultUicontrolBackgroundColor");
  ASSERT_EQ(colour.numel(), 3);
  const gfx::Handle edit = gfx::createControl(gfx::createWindow(), "edit");
  // What a background creation handler does off Windows: copy the root's colour over.
  gfx::setProperty(edit, "BackgroundColor", gfx::getProperty(0, "defaultuicontrolbackgroundcolor"));
  EXPECT_EQ(gfx::getProperty(edit, "BackgroundColor").realData(), colour.realData());
  gfx::setProperty(edit, "BackgroundColor", "white");
  EXPECT_EQ(gfx::getProperty(edit, "BackgroundColor").realData(), (std::vector<double>{1, 1, 1}));
  // A new root default reaches controls created afterwards; the new edit box below starts with the
  // 0.8 grey.
  gfx::setProperty(0, "defaultUicontrolBackgroundColor", NumArray::row({0.8, 0.8, 0.8}));
  EXPECT_EQ(gfx::getProperty(gfx::createControl(gfx::createWindow(), "edit"), "BackgroundColor")
                .realData(),
            (std::vector<double>{0.8, 0.8, 0.8}));
}

TEST_F(Properties, ApplicationDataIsKeptPerObject) {
  const gfx::Handle main = gfx::createWindow();
  // Before any set, the key is absent, and reading it gives an empty array rather than an error.
  EXPECT_FALSE(gfx::hasApplicationData(main, "handles"));
  EXPECT_TRUE(gfx::applicationData(main, "handles").isEmpty());
  NumArray record = NumArray::record();
  record.setField("Fs_", NumArray::scalar(4096));
  gfx::setApplicationData(main, "handles", record);
  EXPECT_TRUE(gfx::hasApplicationData(main, "handles"));
  EXPECT_EQ(gfx::applicationData(main, "handles").field("Fs_").toDouble(), 4096);
  // 42.5 is not a handle, so the lookup is refused.
  graphicsError([] { gfx::applicationData(42.5, "handles"); });
}

}  // namespace
