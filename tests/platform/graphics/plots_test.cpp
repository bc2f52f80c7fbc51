// Figures, tiles, curve hold, line specs, limits and handles.
#include <cmath>
#include <vector>

#include "graphics_fixture.h"
#include "platform/graphics/model.h"

namespace {

using json = nlohmann::json;
using rt::NumArray;

// Empty subclass of GraphicsTest, so each test below runs under the suite name Plots.
class Plots : public GraphicsTest {};

TEST_F(Plots, LineSpecsGiveColourAndStyle) {
  struct Case {
    const char* spec;
    std::vector<double> colour;
    const char* style;
  };
  // Each case pairs a spec with the colour triple and style the model must record. The table
  // covers upper-case letters, full and capitalised colour names, a style before or after the
  // colour, and the marker spec "ro", whose line style comes out as "none".
  const Case cases[] = {
      {"r", {1, 0, 0}, "-"},      {"R", {1, 0, 0}, "-"},     {"g", {0, 1, 0}, "-"},
      {"b", {0, 0, 1}, "-"},      {"m", {1, 0, 1}, "-"},     {"k", {0, 0, 0}, "-"},
      {"b:", {0, 0, 1}, ":"},     {"m:", {1, 0, 1}, ":"},    {"green", {0, 1, 0}, "-"},
      {"red--", {1, 0, 0}, "--"}, {"--r", {1, 0, 0}, "--"},  {"k-.", {0, 0, 0}, "-."},
      {"Blue", {0, 0, 1}, "-"},   {"ro", {1, 0, 0}, "none"},
  };
  gfx::selectFigure(1);
  // Hold goes on before the loop so every call appends a curve; with hold off each plot would
  // replace the last, and only one line would be left for the size check.
  gfx::holdCurves(true);
  for (const Case& c : cases) gfx::linePlot(NumArray::row({1, 2, 3}), c.spec);
  const json lines = window(1)["axes"][0]["lines"];
  // ASSERT rather than EXPECT, so the indexed loop below never reads past the recorded lines.
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Tags any failure with the spec, because all fourteen cases share this one loop.
    SCOPED_TRACE(cases[i].spec);
    EXPECT_EQ(lines[i]["spec"], cases[i].spec);
    EXPECT_EQ(lines[i]["colour"].get<std::vector<double>>(), cases[i].colour);
    EXPECT_EQ(lines[i]["style"], cases[i].style);
  }
}

TEST_F(Plots, BadLineSpecsAreRefusedWithoutClearingTheAxes) {
  gfx::selectFigure(1);
  gfx::linePlot(NumArray::row({1, 2, 3}), "r");
  // Each spec is bad in a different way: an unknown letter, two colours, two styles, a colour word
  // repeated, and a word that only begins with a colour name.
  for (const char* spec : {"q", "rg", "--:", "red-red", "reddish"}) {
    SCOPED_TRACE(spec);
    const std::string message = graphicsError([&] { gfx::linePlot(NumArray::row({1, 2}), spec); });
    // The error text must quote the refused spec as given.
    EXPECT_NE(message.find(spec), std::string::npos) << message;
  }
  // Only the "r" curve from before the loop remains, so each refused spec throws before the axes
  // are cleared or a curve is added.
  EXPECT_EQ(window(1)["axes"][0]["lines"].size(), 1u);
}

TEST_F(Plots, CurvesWithoutColourTakeTheDefaultColoursInTurn) {
  gfx::selectFigure(3);
  gfx::linePlot(NumArray::row({1, 2}));
  gfx::holdCurves(true);
  // This curve names its colour, while the curves before and after it do not.
  gfx::linePlot(NumArray::row({2, 3}), "r");
  gfx::linePlot(NumArray::row({3, 4}));
  const json lines = window(3)["axes"][0]["lines"];
  // Only inequality is checked: the third curve, the second one without a spec, must not take the
  // same default colour the first one took.
  EXPECT_NE(lines[0]["colour"], lines[2]["colour"]);
}

TEST_F(Plots, HoldOffMakesTheNextPlotReplaceCurvesAndLegendButKeepTitleAndLabels) {
  gfx::selectFigure(7);
  gfx::linePlot(NumArray::row({1, 2, 3}), "r");
  gfx::holdCurves(true);
  gfx::linePlot(NumArray::row({3, 2, 1}), "g");
  // Hold goes off before the texts, legend and limits are set, so all of them apply to the two
  // held curves, and the plot below is the first call to replace anything.
  gfx::holdCurves(false);
  gfx::title("T");
  gfx::xLabel("X");
  gfx::yLabel("Y");
  gfx::legend({NumArray::text("one"), NumArray::text("two")});
  gfx::setAxisLimits({0, 5, -1, 1});

  // Two-row form: the first row is x and the second is y, so x runs 5..6 and y runs 7..8.
  gfx::linePlot(NumArray::row({5, 6}), NumArray::row({7, 8}), "b");

  const json axes = window(7)["axes"][0];
  ASSERT_EQ(axes["lines"].size(), 1u);
  EXPECT_EQ(axes["lines"][0]["spec"], "b");
  EXPECT_EQ(axes["legend"], json::array());
  EXPECT_EQ(axes["title"], "T");
  EXPECT_EQ(axes["xLabel"], "X");
  EXPECT_EQ(axes["yLabel"], "Y");
  // Limits fit the new curve again.
  EXPECT_EQ(axes["xLimMode"], "auto");
  // Automatic limits here equal the data range exactly, [5, 6] and [7, 8], with no margin added.
  EXPECT_EQ(axes["xLim"], json::array({5, 6}));
  EXPECT_EQ(axes["yLim"], json::array({7, 8}));
}

TEST_F(Plots, SeveralGroupsInOneCallAreDrawnTogether) {
  gfx::selectFigure(8);
  // Drawn with hold off, so the grouped call below replaces this black curve.
  gfx::linePlot(NumArray::row({9, 9}), "k");
  const std::vector<gfx::Handle> lines =
      gfx::linePlot({{NumArray::row({0, 1, 2}), NumArray::row({1, 2, 3}), "green"},
                     {NumArray::row({0, 1, 2}), NumArray::row({3, 2, 1}), "red--"}});
  ASSERT_EQ(lines.size(), 2u);
  const json drawn = window(8)["axes"][0]["lines"];
  // Two lines, not three: the "k" curve is gone, and the second group did not replace the first
  // one.
  ASSERT_EQ(drawn.size(), 2u);
  // The returned handles follow group order, and the stored handle is read as a double to compare
  // with them.
  EXPECT_EQ(drawn[0]["handle"].get<double>(), lines[0]);
  EXPECT_EQ(drawn[1]["style"], "--");
}

TEST_F(Plots, ALogarithmicPlotLeavesTheXScaleLogUntilAPlainPlotReplacesIt) {
  gfx::selectFigure(122);
  // x includes 0, which a log axis cannot show, so the automatic x range starts at 1 (see below).
  gfx::linePlotLogX(NumArray::row({0, 1, 10, 100}), NumArray::row({1, 2, 3, 4}), "r");
  json axes = window(122)["axes"][0];
  EXPECT_EQ(axes["xScale"], "log");
  // Automatic limits on a log axis start at the first positive value.
  EXPECT_EQ(axes["xLim"], json::array({1, 100}));
  gfx::holdCurves(true);
  // Appended under hold, so the axes keep both curves and the log scale.
  gfx::linePlotLogX(NumArray::row({1, 1000}), NumArray::row({0, 0}), "g");
  gfx::holdCurves(false);
  // The abbreviation "Lin" is accepted and stored as "linear"; changing the scale leaves the
  // curves in place.
  gfx::setProperty(gfx::currentAxes(), "xscale", "Lin");
  EXPECT_EQ(window(122)["axes"][0]["xScale"], "linear");
  EXPECT_EQ(window(122)["axes"][0]["lines"].size(), 2u);

  // With hold off this log plot replaces the curves and sets log again; the plain plot on the next
  // line then replaces them and puts the scale back to linear.
  gfx::linePlotLogX(NumArray::row({1, 2}), NumArray::row({1, 2}));
  gfx::linePlot(NumArray::row({1, 2}));
  EXPECT_EQ(window(122)["axes"][0]["xScale"], "linear");
}

TEST_F(Plots, CurveValuesMustBeRealVectorsOfOneLength) {
  gfx::selectFigure(1);
  // graphicsError expects the graphics error: here x and y differ in length; below come a 2×2
  // matrix, a complex row and text.
  graphicsError([] { gfx::linePlot(NumArray::row({1, 2}), NumArray::row({1, 2, 3})); });
  graphicsError([] { gfx::linePlot(NumArray::matrix(2, 2, {1, 2, 3, 4})); });
  graphicsError([] { gfx::linePlot(NumArray::complexRow({{1, 1}})); });
  graphicsError([] { gfx::linePlot(NumArray::text("abc")); });
  // An input a caller left out fails as the run-time's undefined-value error.
  try {
    gfx::linePlot(NumArray::undefined("color"), NumArray::row({1}));
    // Reached only if the call did not throw.
    ADD_FAILURE();
  } catch (const rt::Error& e) {
    // Caught directly instead of through graphicsError, because this failure is of the Undefined
    // kind and not a graphics error.
    EXPECT_EQ(e.kind(), rt::ErrorKind::Undefined);
  }
}

TEST_F(Plots, AxisLimitsTakeFourOrSixValues) {
  gfx::selectFigure(1);
  gfx::linePlot(NumArray::row({-2, 3}));
  // Four values set the x and y limits only.
  gfx::setAxisLimits({0, 10, -60, 100});
  json axes = window(1)["axes"][0];
  EXPECT_EQ(axes["xLim"], json::array({0, 10}));
  EXPECT_EQ(axes["yLim"], json::array({-60, 100}));

  // Six values also set the z range, passed here as a NumArray row, and switch z to manual mode.
  gfx::setAxisLimits(NumArray::row({0, 1, 2, 3, -87, 30}));
  EXPECT_EQ(window(1)["axes"][0]["zLim"], json::array({-87, 30}));
  EXPECT_EQ(window(1)["axes"][0]["zLimMode"], "manual");

  // Three values are refused, and so is a text argument such as "tight".
  graphicsError([] { gfx::setAxisLimits({0, 1, 2}); });
  graphicsError([] { gfx::setAxisLimits(NumArray::text("tight")); });
}

TEST_F(Plots, LimitsThatCannotBeShownLeaveThatAxisFittedToItsData) {
  // The input figure of a silent source asks for y from -2 x 0 to 2 x 0.
  gfx::selectFigure(100);
  gfx::linePlot(NumArray::row({0, 0, 0}));
  // The equal bounds -0.0 and 0.0 give an empty y range, so y stays automatic while x, [0, 3], is
  // taken as manual. No error is thrown.
  gfx::setAxisLimits({0, 3, -0.0, 0.0});
  const json axes = window(100)["axes"][0];
  EXPECT_EQ(axes["xLimMode"], "manual");
  EXPECT_EQ(axes["yLimMode"], "auto");
  // Fitting all-zero data still yields a range whose lower bound is strictly below the upper.
  EXPECT_LT(axes["yLim"][0].get<double>(), axes["yLim"][1].get<double>());
  // A NaN bound is likewise passed over quietly for y alone.
  gfx::setAxisLimits({0, 3, NAN, 1});
  EXPECT_EQ(window(100)["axes"][0]["yLimMode"], "auto");
}

TEST_F(Plots, TilesAreCountedAlongTheRowsAndReusedByNumber) {
  gfx::selectFigure(4);
  // The fresh figure's single axes, which tile 1 of a 2×2 grid overlaps.
  const gfx::Handle whole = gfx::currentAxes();
  const gfx::Handle first = gfx::tile(2, 2, 1);
  EXPECT_FALSE(gfx::isHandle(whole));  // the new tile took the place of the axes it overlaps
  const gfx::Handle second = gfx::tile(2, 2, 2);
  const gfx::Handle third = gfx::tile(2, 2, 3);
  // Asking again for an existing tile returns the same handle and makes it current, without
  // creating a new one.
  EXPECT_EQ(gfx::tile(2, 2, 1), first);
  EXPECT_EQ(gfx::currentAxes(), first);
  // Tile 2 lies right of tile 1 in the top row; tile 3 starts the second row.
  const auto box = [](gfx::Handle h) { return gfx::getProperty(h, "Position").realData(); };
  EXPECT_GT(box(second)[0], box(first)[0]);
  EXPECT_DOUBLE_EQ(box(second)[1], box(first)[1]);
  EXPECT_DOUBLE_EQ(box(third)[0], box(first)[0]);
  EXPECT_LT(box(third)[1], box(first)[1]);

  // A tile of another grid replaces only the tiles it overlaps.
  gfx::tile(1, 2, 2);
  EXPECT_TRUE(gfx::isHandle(first));
  EXPECT_TRUE(gfx::isHandle(third));
  EXPECT_FALSE(gfx::isHandle(second));

  // Index 4 lies past the three tiles of a 3×1 grid, and a zero row count is refused.
  graphicsError([] { gfx::tile(3, 1, 4); });
  graphicsError([] { gfx::tile(0, 1, 1); });
}

TEST_F(Plots, FiguresAreSelectedByNumberAndOtherHandlesAreNotWholeNumbers) {
  gfx::selectFigure(5);
  gfx::tile(2, 1, 1);
  const gfx::Handle line = gfx::linePlot(NumArray::row({1, 2}));
  gfx::selectFigure(2);
  // Empty x and y arrays, so only the 2×2 data is given.
  gfx::imageScaled(NumArray(), NumArray(), NumArray::matrix(2, 2, {1, 2, 3, 4}));
  gfx::meshSurface(NumArray(), NumArray(), NumArray::matrix(2, 2, {1, 2, 3, 4}));
  const gfx::Handle dialog =
      gfx::helpDialog(NumArray::text("playing"), NumArray::text("AURALIZING RESONANCE 1"));
  // A window made this way has no figure number; its handle lies strictly between 0 and 1.
  const gfx::Handle window = gfx::createWindow();
  const gfx::Handle control = gfx::createControl(window, "edit");
  EXPECT_GT(window, 0);
  EXPECT_LT(window, 1);

  std::vector<gfx::Handle> others{line, dialog, window, control};
  // Every non-figure descendant of the root is added, so axes, the image and the surface are
  // checked too, not only the four named handles.
  for (gfx::Handle h : gfx::descendants(gfx::kRootHandle)) {
    const gfx::Object* o = gfx::findObject(h);
    if (o->kind != gfx::ObjectKind::Figure) others.push_back(h);
  }
  // Each non-figure handle has a fractional part, so it can never equal a figure number.
  for (gfx::Handle h : others) EXPECT_NE(std::floor(h), h) << h;
  EXPECT_EQ(gfx::selectFigure(5), 5);
  EXPECT_EQ(gfx::currentFigure(), 5);
  // An unnumbered window can be selected by its handle, but a line handle cannot (last check
  // below).
  EXPECT_EQ(gfx::selectFigure(window), window);  // an open unnumbered window by its handle

  // Zero, a non-whole number and a negative number are all refused as figure numbers.
  graphicsError([] { gfx::selectFigure(0); });
  graphicsError([] { gfx::selectFigure(2.5); });
  graphicsError([] { gfx::selectFigure(-3); });
  graphicsError([&] { gfx::selectFigure(line); });
}

TEST_F(Plots, DrawingWithoutAFigureMakesTheLowestFreeNumber) {
  gfx::selectFigure(1);
  gfx::closeWindow(1);
  gfx::selectFigure(2);
  gfx::closeWindow(2);
  // With both numbered figures closed, no figure is current and the model stores null.
  EXPECT_TRUE(model()["currentFigure"].is_null());
  gfx::linePlot(NumArray::row({1, 2}));
  // The lowest free number, 1, is taken again for the new figure.
  EXPECT_EQ(gfx::currentFigure(), 1);
  EXPECT_EQ(window(1)["axes"][0]["lines"].size(), 1u);
}

TEST_F(Plots, ClosingTheCurrentFigureMakesTheLatestOtherOneCurrent) {
  gfx::selectFigure(10);
  gfx::selectFigure(20);
  gfx::selectFigure(30);
  gfx::selectFigure(20);
  gfx::closeWindow(20);
  // 30 was both selected and created after 10, so this check does not tell selection order from
  // creation order.
  EXPECT_EQ(model()["currentFigure"], 30);
}

TEST_F(Plots, ObserversHearOfCreationChangeAndDeletion) {
  std::vector<gfx::Change> heard;
  // The callback appends each change it hears; the returned id is what unsubscribe takes.
  const int id = gfx::subscribe([&](const gfx::Change& c) { heard.push_back(c); });
  gfx::selectFigure(9);
  const gfx::Handle line = gfx::linePlot(NumArray::row({1, 2}), "r");
  gfx::setProperty(line, "LineWidth", 2);
  gfx::closeWindow(9);
  gfx::unsubscribe(id);
  // Made after unsubscribing, so figure 10's creation must not reach heard.
  gfx::selectFigure(10);

  // Returns the index of the first matching change, or -1, so two results can be compared for
  // order.
  const auto find = [&](gfx::ChangeKind kind, gfx::Handle h) {
    for (size_t i = 0; i < heard.size(); ++i) {
      if (heard[i].kind == kind && heard[i].handle == h) return static_cast<long>(i);
    }
    return -1L;
  };
  // A figure's handle is its number, 9.
  EXPECT_GE(find(gfx::ChangeKind::Created, 9), 0);
  EXPECT_GE(find(gfx::ChangeKind::Created, line), 0);
  const long widthChange = find(gfx::ChangeKind::Changed, line);
  ASSERT_GE(widthChange, 0);
  // aspect carries the property name as it was written in setProperty.
  EXPECT_EQ(heard[static_cast<size_t>(widthChange)].aspect, "LineWidth");
  // Everything in a closed figure goes before the figure itself.
  EXPECT_GE(find(gfx::ChangeKind::Deleted, line), 0);
  EXPECT_LT(find(gfx::ChangeKind::Deleted, line), find(gfx::ChangeKind::Deleted, 9));
  EXPECT_EQ(find(gfx::ChangeKind::Created, 10), -1);  // unsubscribed
}

}  // namespace
