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

// A matrix of 4100 rows reduced as it was made to two grids, as a spectrogram pass reduces its
// image: rows 999 to 1201 (one cell per row) and the whole matrix (blocks of 3 rows). Each cell
// holds the number of its block's first row, plus 0.5 in the grid of the whole.
std::shared_ptr<gfx::ReducedImage> reducedImage(int64_t rows, int64_t cols) {
  auto image = std::make_shared<gfx::ReducedImage>();
  image->rows = rows;
  image->cols = cols;
  image->finiteRange = gfx::Range{-1, 2};  // as its maker says, not scanned
  for (const gfx::GridWindow window : {gfx::GridWindow{998, 203, 0, cols}, {0, rows, 0, cols}}) {
    auto grid = std::make_shared<gfx::DisplayGrid>(gfx::displayLayout(window));
    grid->values.resize(static_cast<size_t>(grid->rows * grid->cols));
    for (int64_t c = 0; c < grid->cols; ++c) {
      for (int64_t r = 0; r < grid->rows; ++r) {
        grid->values[c * grid->rows + r] =
            static_cast<double>(window.rowFrom + r * grid->rowBlock + 1) +
            (window.rowFrom == 0 ? 0.5 : 0);
      }
    }
    image->grids.push_back(grid);
  }
  return image;
}

TEST_F(LargeImage, AReducedMatrixShowsTheGridOfTheWindowTheAxesShow) {
  std::shared_ptr<gfx::ReducedImage> reduced = reducedImage(kRows, kCols);
  const std::weak_ptr<gfx::DisplayGrid> band = reduced->grids[0], whole = reduced->grids[1];
  const NumArray x = NumArray::row({1, 2, 3}), y = NumArray::row(oneToN(kRows));
  gfx::selectFigure(240);
  const gfx::Handle image = gfx::imageScaled(x, y, reduced);
  // Before the band is set the figure shows the whole matrix, pooled in blocks of 3 rows.
  EXPECT_EQ(&gfx::displayGrid(image), whole.lock().get());
  EXPECT_EQ(gfx::displayGrid(image).rowBlock, 3);
  EXPECT_DOUBLE_EQ(gfx::displayGrid(image).y.front(), 2);  // centred on rows 1 to 3
  EXPECT_DOUBLE_EQ(gfx::displayGrid(image).x.back(), 3);
  gfx::setProperties(gfx::currentAxes(), {{"YLim", NumArray::row({1000, 1200})},
                                          {"XLimMode", NumArray::text("manual")}});
  const gfx::DisplayGrid& grid = gfx::displayGrid(image);
  EXPECT_EQ(&grid, band.lock().get());
  EXPECT_EQ(grid.rows, 203);  // rows 999 to 1201
  EXPECT_EQ(grid.y.front(), 999);
  EXPECT_EQ(grid.values[1], 1000);
  EXPECT_EQ(window(240)["axes"][0]["images"][0]["colourRange"], json::array({-1, 2}));
  // Its values were never held whole: they are not given as the data.
  EXPECT_NE(graphicsError([&] { gfx::getProperty(image, "CData"); }).find("4100 by 3"),
            std::string::npos);

  // The mesh over the same band shares the grid; once settled, the grid of the whole is let go.
  gfx::selectFigure(241);
  const gfx::Handle mesh = gfx::meshSurface(x, y, reduced);
  gfx::setAxisLimits({0, 3, 1000, 1200, -1, 30});
  reduced.reset();
  gfx::settleDrawing();
  EXPECT_EQ(&gfx::displayGrid(mesh), &gfx::displayGrid(image)) << "one display for both";
  EXPECT_FALSE(gfx::findObject(mesh)->as<gfx::SurfaceState>().grid.holdsFullData());
  EXPECT_TRUE(whole.expired());
  EXPECT_FALSE(band.expired());
  EXPECT_NE(graphicsError([&] { gfx::getProperty(mesh, "ZData"); }).find("4100 by 3"),
            std::string::npos);
}

TEST_F(LargeImage, AReducedMatrixShowsAWindowItHasNoGridOfFromOneThatCoversIt) {
  const std::shared_ptr<gfx::ReducedImage> reduced = reducedImage(kRows, kCols);
  gfx::selectFigure(240);
  const gfx::Handle image =
      gfx::imageScaled(NumArray::row({1, 2, 3}), NumArray::row(oneToN(kRows)), reduced);
  gfx::setProperty(gfx::currentAxes(), "YLim", NumArray::row({1100, 1150}));
  EXPECT_EQ(&gfx::displayGrid(image), reduced->grids[0].get()) << "the band's grid covers it";
  gfx::setProperty(gfx::currentAxes(), "YLim", NumArray::row({1100, 3000}));
  EXPECT_EQ(&gfx::displayGrid(image), reduced->grids[1].get()) << "only the whole covers it";
}

TEST_F(Images, ASmallReducedMatrixIsDrawnWholeAndReadsBack) {
  auto reduced = std::make_shared<gfx::ReducedImage>();
  reduced->rows = 2;
  reduced->cols = 3;
  reduced->finiteRange = gfx::Range{-6, 0};
  auto grid = std::make_shared<gfx::DisplayGrid>(gfx::displayLayout({0, 2, 0, 3}));
  EXPECT_EQ(grid->rowBlock, 1);
  EXPECT_EQ(grid->colBlock, 1);
  grid->values = {0, -1, -2, kMinusInf, -4, NAN};
  reduced->grids.push_back(grid);
  gfx::selectFigure(230);
  const gfx::Handle image =
      gfx::imageScaled(NumArray::row({0.5, 1, 1.5}), NumArray::row({1, 2}), reduced);
  gfx::setProperty(gfx::currentAxes(), "YLim", NumArray::row({1.5, 2}));
  gfx::settleDrawing();
  EXPECT_TRUE(sameValues(gfx::getProperty(image, "CData"),
                         NumArray::matrix(2, 3, {0, -1, -2, kMinusInf, -4, NAN})));
  EXPECT_EQ(gfx::displayGrid(image).x, (std::vector<double>{0.5, 1, 1.5}));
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
