// Images with scaled colours, pictures and mesh surfaces: colour ranges, the display copy of large
// data, and the spectrogram figures' drawing sequence.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "graphics_fixture.h"
#include "platform/graphics/model.h"

namespace {

using json = nlohmann::json;
using rt::NumArray;

constexpr double kMinusInf = -std::numeric_limits<double>::infinity();

class Images : public GraphicsTest {};

std::vector<double> oneToN(size_t n) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<double>(i + 1);
  return v;
}

// Equal sizes and elements, NaN matching NaN.
bool sameValues(const NumArray& a, const NumArray& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  const std::vector<double> x = a.realData(), y = b.realData();
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i] != y[i] && !(std::isnan(x[i]) && std::isnan(y[i]))) return false;
  }
  return true;
}

TEST_F(Images, MinusInfinityLeavesTheAutomaticColourRangeFinite) {
  // A spectrogram with silent columns: levels from -87.4 dB to 0 dB and minus infinity.
  const NumArray raw = NumArray::matrix(
      3, 4, {-10, 0, -87.4, kMinusInf, kMinusInf, kMinusInf, -3, -50, -20, NAN, -1, -2});
  gfx::selectFigure(230);
  const gfx::Handle drawn = gfx::imageScaled(NumArray::row({0.0625, 0.078125, 0.09375, 0.109375}),
                                             NumArray::row({1, 2, 3}), raw);
  // The values read back as drawn, minus infinity and NaN included.
  EXPECT_TRUE(sameValues(gfx::getProperty(drawn, "CData"), raw));
  EXPECT_EQ(gfx::getProperty(drawn, "YData").realData(), (std::vector<double>{1, 2, 3}));
  const json axes = window(230)["axes"][0];
  ASSERT_EQ(axes["images"].size(), 1u);
  const json& image = axes["images"][0];
  EXPECT_EQ(image["colourRange"], json::array({-87.4, 0}));
  EXPECT_EQ(axes["cLim"], json::array({-87.4, 0}));
  EXPECT_EQ(axes["cLimMode"], "auto");
  EXPECT_EQ(image["rows"], 3);
  EXPECT_EQ(image["cols"], 4);
  // Small data is kept whole.
  EXPECT_EQ(image["displayRows"], 3);
  EXPECT_EQ(image["displayCols"], 4);
}

TEST_F(Images, TheSpectrogramFigureSequenceShowsTheBandWithTheRowsUpward) {
  const NumArray raw = NumArray::matrix(4, 2, {-1, -2, -3, 0, -5, -6, -7, -8});
  gfx::selectFigure(230);
  gfx::linePlot(NumArray::row({1, 2}));
  gfx::imageScaled(NumArray::row({0.0625, 0.078125}), NumArray::row({1, 2, 3, 4}), raw);
  json axes = window(230)["axes"][0];
  EXPECT_EQ(axes["lines"].size(), 0u);  // the image clears the axes first
  EXPECT_EQ(axes["yDirection"], "reverse");
  gfx::axisDirectionXY();
  gfx::colourMapJet();
  gfx::xLabel("Time");
  gfx::yLabel("Freq");
  gfx::setProperties(gfx::currentAxes(),
                     {{"YLim", NumArray::row({2, 3})}, {"XLimMode", NumArray::text("manual")}});
  gfx::title("Spectrogram of input signal");

  const json figure = window(230);
  EXPECT_EQ(figure["colourMap"], "jet");
  axes = figure["axes"][0];
  EXPECT_EQ(axes["yDirection"], "normal");
  EXPECT_EQ(axes["yLim"], json::array({2, 3}));
  EXPECT_EQ(axes["xLimMode"], "manual");
  // Cells are centred on their x and y values.
  EXPECT_EQ(axes["xLim"], json::array({0.0546875, 0.0859375}));
  EXPECT_EQ(axes["yLabel"], "Freq");

  // Drawn again, the figure shows only the new image with its limits chosen afresh.
  gfx::selectFigure(230);
  gfx::imageScaled(NumArray::row({1, 2, 3}), NumArray::row({1, 2}), NumArray::zeros(2, 3));
  axes = window(230)["axes"][0];
  EXPECT_EQ(axes["images"].size(), 1u);
  EXPECT_EQ(axes["images"][0]["cols"], 3);
  EXPECT_EQ(axes["yLimMode"], "auto");
}

TEST_F(Images, TheJetMapRunsFromDarkBlueThroughGreenToDarkRed) {
  const std::vector<gfx::Rgb> map = gfx::jetColourMap();
  ASSERT_EQ(map.size(), 256u);
  EXPECT_EQ(map.front(), (gfx::Rgb{0, 0, 0.5}));
  EXPECT_EQ(map.back(), (gfx::Rgb{0.5, 0, 0}));
  const gfx::Rgb middle = gfx::jetColourMap(5)[2];
  EXPECT_EQ(middle, (gfx::Rgb{0.5, 1, 0.5}));
}

// A matrix taller than the display keeps: row r of every column holds r, with blocks of minus
// infinity and NaN placed to show how pooling treats them.
class LargeImage : public Images {
 protected:
  static constexpr int64_t kRows = 4100, kCols = 3;

  static NumArray values() {
    std::vector<double> v(kRows * kCols);
    for (int64_t c = 0; c < kCols; ++c) {
      for (int64_t r = 0; r < kRows; ++r) v[c * kRows + r] = static_cast<double>(r + 1);
    }
    v[0] = v[1] = v[2] = kMinusInf;                    // column 1, block 1: all minus infinity
    v[3] = kMinusInf;                                  // column 1, block 2: one of three
    v[kRows + 6] = v[kRows + 7] = v[kRows + 8] = NAN;  // column 2, block 3: all NaN
    v[kRows + 11] = NAN;                               // column 2, block 4: one of three
    return NumArray::matrix(kRows, kCols, std::move(v));
  }

  gfx::Handle draw() {
    gfx::selectFigure(240);
    return gfx::imageScaled(NumArray::row({1, 2, 3}), NumArray::row(oneToN(kRows)), values());
  }
};

TEST_F(LargeImage, IsShownAsMaxPoolsThatKeepMinusInfinityAndNaNMeaningful) {
  const gfx::Handle image = draw();
  const gfx::DisplayGrid& grid = gfx::displayGrid(image);
  // 4100 rows into at most 2048: blocks of 3 rows, 1367 cells, the last one of 2 rows.
  EXPECT_EQ(grid.rowBlock, 3);
  EXPECT_EQ(grid.rows, 1367);
  EXPECT_EQ(grid.cols, 3);
  const auto at = [&](int64_t r, int64_t c) { return grid.values[c * grid.rows + r]; };
  EXPECT_EQ(at(0, 0), kMinusInf);
  EXPECT_EQ(at(1, 0), 6);  // rows 4 to 6: the largest, the minus infinity passed over
  EXPECT_TRUE(std::isnan(at(2, 1)));
  EXPECT_EQ(at(3, 1), 11);  // rows 10 to 12, the NaN of row 12 passed over
  EXPECT_EQ(at(500, 2), 1503);
  EXPECT_EQ(at(1366, 2), 4100);
  EXPECT_DOUBLE_EQ(grid.y.front(), 2);  // the centre of rows 1 to 3
  EXPECT_DOUBLE_EQ(grid.y.back(), 4099.5);

  // The automatic colour range comes from every finite value of the full data.
  EXPECT_EQ(window(240)["axes"][0]["images"][0]["colourRange"], json::array({1, 4100}));
}

TEST_F(LargeImage, KeepsTheBandTheAxesShowAtFullResolution) {
  const gfx::Handle image = draw();
  gfx::setProperty(gfx::currentAxes(), "YLim", NumArray::row({1000, 1200}));
  const gfx::DisplayGrid& grid = gfx::displayGrid(image);
  // Rows 1000 to 1200 and one more on each side, one cell per row.
  EXPECT_EQ(grid.rowBlock, 1);
  EXPECT_EQ(grid.rows, 203);
  EXPECT_EQ(grid.y.front(), 999);
  EXPECT_EQ(grid.y.back(), 1201);
  for (int64_t r = 0; r < grid.rows; ++r) ASSERT_EQ(grid.values[r], grid.y[r]);
}

TEST_F(LargeImage, LetsGoOfTheFullDataWhenTheDrawingMovesOn) {
  const gfx::Handle image = draw();
  gfx::setProperty(gfx::currentAxes(), "YLim", NumArray::row({1000, 1200}));
  gfx::selectFigure(241);  // the next figure: the image settles on the band shown now

  gfx::setProperty(gfx::findObject(image)->parent, "YLim", NumArray::row({1, 4100}));
  const gfx::DisplayGrid& grid = gfx::displayGrid(image);
  EXPECT_EQ(grid.rows, 203);
  EXPECT_EQ(grid.y.front(), 999);
  EXPECT_FALSE(gfx::findObject(image)->as<gfx::ImageState>().grid.holdsFullData());
  // Only the reduced copy is left: its values are not the data and are not given as such.
  EXPECT_NE(graphicsError([&] { gfx::getProperty(image, "CData"); }).find("4100 by 3"),
            std::string::npos);
}

// A compact matrix of 4100 rows of which rows 1000 to 1200 are kept: each element is its stored
// value plus the offset, rows outside the kept band are NaN, and the image and the mesh drawn
// from it over the same cells share one display grid.
std::shared_ptr<gfx::CompactMatrix> compactBand(int64_t rows, int64_t cols) {
  auto m = std::make_shared<gfx::CompactMatrix>();
  m->rows = rows;
  m->cols = cols;
  m->firstRow = 999;
  m->keptRows = 201;
  m->values = std::shared_ptr<float[]>(new float[static_cast<size_t>(201 * cols)]);
  for (int64_t c = 0; c < m->cols; ++c) {
    for (int64_t r = 0; r < m->keptRows; ++r) m->column(c)[r] = static_cast<float>(r + 1000);
  }
  m->offset = -0.5;
  m->finiteRange = gfx::Range{-1, 2};  // as its maker says, not scanned
  return m;
}

TEST_F(LargeImage, ACompactMatrixShowsItsKeptRowsOffsetAndSharesItsDisplay) {
  const std::shared_ptr<const gfx::CompactMatrix> band = compactBand(kRows, kCols);
  const NumArray x = NumArray::row({1, 2, 3}), y = NumArray::row(oneToN(kRows));
  gfx::selectFigure(240);
  const gfx::Handle image = gfx::imageScaled(x, y, band);
  gfx::setProperty(gfx::currentAxes(), "YLim", NumArray::row({1000, 1100}));
  gfx::selectFigure(241);
  const gfx::Handle mesh = gfx::meshSurface(x, y, band);
  gfx::setAxisLimits({1, 3, 1000, 1100, -1, 2});
  gfx::settleDrawing();

  const gfx::DisplayGrid& grid = gfx::displayGrid(image);
  EXPECT_EQ(&gfx::displayGrid(mesh), &grid) << "one display for both";
  EXPECT_EQ(grid.rows, 103);  // rows 999 to 1101
  EXPECT_TRUE(std::isnan(grid.values[0])) << "row 999 was not kept";
  EXPECT_EQ(grid.values[1], 999.5);  // row 1000: 1000 - 0.5
  EXPECT_EQ(grid.values[2 * grid.rows + 102], 1100.5);
  EXPECT_EQ(window(240)["axes"][0]["images"][0]["colourRange"], json::array({-1, 2}));

  // Another band of rows is another display.
  gfx::selectFigure(242);
  const gfx::Handle other = gfx::imageScaled(x, y, band);
  gfx::setProperty(gfx::currentAxes(), "YLim", NumArray::row({1000, 1050}));
  gfx::settleDrawing();
  EXPECT_NE(&gfx::displayGrid(other), &grid);
  EXPECT_EQ(gfx::displayGrid(other).rows, 53);
}

TEST_F(LargeImage, ReadsBackWholeWhileTheFullDataIsHeld) {
  const gfx::Handle image = draw();
  EXPECT_TRUE(sameValues(gfx::getProperty(image, "CData"), values()));
}

TEST_F(Images, ThePictureOfTheReaderPassesThroughUnchanged) {
  const auto pixels = std::make_shared<const std::vector<unsigned char>>(12, 200);
  const NumArray picture = NumArray::opaque(pixels, "picture");
  const gfx::Handle main = gfx::createWindow({{"Visible", NumArray::text("off")}});
  const gfx::Handle logo = gfx::createAxes(main, {{"Tag", NumArray::text("logo")}});
  gfx::createControl(main, "edit", {{"Tag", NumArray::text("f01")}});

  // The start-up handler draws into the current axes: the window's axes.
  const gfx::Handle image = gfx::imagePicture(picture);
  EXPECT_EQ(gfx::findObject(image)->parent, logo);
  const auto& drawn = gfx::findObject(image)->as<gfx::ImageState>();
  EXPECT_TRUE(drawn.picture);
  EXPECT_EQ(drawn.pictureValue.opaqueValue(), pixels);
  EXPECT_EQ(drawn.pictureValue.opaqueType(), "picture");

  gfx::setProperty(logo, "Visible", "off");
  const json axes = window(main)["axes"][0];
  EXPECT_EQ(axes["visible"], false);
  EXPECT_EQ(axes["images"].size(), 1u);  // hiding the axes keeps the picture
  EXPECT_EQ(axes["images"][0]["picture"], true);
}

TEST_F(Images, MeshFiguresTakeViewLimitsAndColourLimits) {
  const NumArray raw = NumArray::matrix(
      3, 4, {-10, 0, -87.4, kMinusInf, kMinusInf, kMinusInf, -3, -50, -20, -9, -1, -2});
  gfx::selectFigure(231);
  const gfx::Handle surface =
      gfx::meshSurface(NumArray::row({0.1, 0.2, 0.3, 0.4}), NumArray::row({1, 2, 3}), raw);
  EXPECT_EQ(gfx::getProperty(surface, "ZData").realData(), raw.realData());
  EXPECT_EQ(gfx::getProperty(surface, "XData").realData(),
            (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
  EXPECT_EQ(window(231)["axes"][0]["view"], json::array({-40, 30}));
  gfx::colourLimits(-87, 0);
  gfx::view(30, 30);
  gfx::setAxisLimits({0, 0.4, 1, 3, -87, 30});
  gfx::xLabel("Time");
  gfx::yLabel("Freq");
  gfx::title("Spectrogram of input signal");

  const json axes = window(231)["axes"][0];
  ASSERT_EQ(axes["surfaces"].size(), 1u);
  EXPECT_EQ(axes["surfaces"][0]["colourRange"], json::array({-87.4, 0}));
  EXPECT_EQ(axes["view"], json::array({30, 30}));
  EXPECT_EQ(axes["cLim"], json::array({-87, 0}));
  EXPECT_EQ(axes["cLimMode"], "manual");
  EXPECT_EQ(axes["zLim"], json::array({-87, 30}));
  EXPECT_EQ(window(231)["colourMap"], "default");

  // Colour limits with equal ends are taken; unusable ones leave the range automatic.
  gfx::colourLimits(0, 0);
  EXPECT_EQ(window(231)["axes"][0]["cLimMode"], "manual");
  gfx::colourLimits(NAN, 0);
  EXPECT_EQ(window(231)["axes"][0]["cLim"], json::array({-87.4, 0}));
}

TEST_F(Images, ValuesThatAreNoRealMatrixOrCoordinatesOfTheWrongLengthAreRefused) {
  gfx::selectFigure(1);
  gfx::linePlot(NumArray::row({1, 2}));
  graphicsError([] {
    gfx::imageScaled(NumArray(), NumArray(), NumArray::complexMatrix(1, 1, {{1, 1}}));
  });
  graphicsError([] {
    gfx::imageScaled(NumArray::row({1, 2, 3}), NumArray(), NumArray::zeros(2, 2));
  });
  graphicsError([] { gfx::meshSurface(NumArray(), NumArray(), NumArray::text("z")); });
  graphicsError([] { gfx::imagePicture(NumArray::text("olvennlogo2.jpg")); });
  EXPECT_EQ(window(1)["axes"][0]["lines"].size(), 1u);  // nothing was cleared
}

}  // namespace
