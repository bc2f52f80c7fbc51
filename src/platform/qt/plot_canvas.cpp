/*
 * Turns a figure object of the model into a QCustomPlot layout. rebuild discards everything, then
 * adds one inset that holds a grid cell for each axes child, each placed by placement, with an
 * optional title above it. A 3-D axes gets a MeshView; any other axes gets an axis rect that an
 * AxesView fills with curves, images, pictures and a legend. After each layout, refreshDetail
 * reduces curves and image cells again for the rect's pixel size and ranges, redoing only what
 * changed. A double-click returns to the model's ranges, and tiles of one grid column share a
 * margin group so that their axes line up.
 */
#include "platform/qt/plot_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/qt/curve_points.h"
#include "platform/qt/mesh_view.h"
#include "platform/qt/picture.h"
#include "platform/qt/picture_item.h"
#include "platform/qt/qt_colours.h"
#include "platform/qt/screen_grid.h"

namespace qtfront {

using gfx::AxesState;
using gfx::Axis;
using gfx::Object;
using gfx::ObjectKind;

namespace {

QFont fontOf(double points, bool bold = false) {
  QFont font;
  // Font sizes below one point are raised to one.
  font.setPointSizeF(std::max(points, 1.0));
  font.setBold(bold);
  return font;
}

// LineStyle::None, and any value not listed, draws no line.
Qt::PenStyle penStyle(gfx::LineStyle style) {
  switch (style) {
    case gfx::LineStyle::Solid:
      return Qt::SolidLine;
    case gfx::LineStyle::Dashed:
      return Qt::DashLine;
    case gfx::LineStyle::Dotted:
      return Qt::DotLine;
    case gfx::LineStyle::DashDot:
      return Qt::DashDotLine;
    case gfx::LineStyle::None:
      break;
  }
  return Qt::NoPen;
}

// Several markers share one QCustomPlot shape: '*', 'p' and 'h' are stars, and all three of '^',
// '<' and '>' are upright triangles. Unknown characters draw no marker.
QCPScatterStyle::ScatterShape markerShape(char marker) {
  switch (marker) {
    case '.':
      return QCPScatterStyle::ssDisc;
    case 'o':
      return QCPScatterStyle::ssCircle;
    case 'x':
      return QCPScatterStyle::ssCross;
    case '+':
      return QCPScatterStyle::ssPlus;
    case '*':
    case 'p':
    case 'h':
      return QCPScatterStyle::ssStar;
    case 's':
      return QCPScatterStyle::ssSquare;
    case 'd':
      return QCPScatterStyle::ssDiamond;
    case 'v':
      return QCPScatterStyle::ssTriangleInverted;
    case '^':
    case '<':
    case '>':
      return QCPScatterStyle::ssTriangle;
    default:
      return QCPScatterStyle::ssNone;
  }
}

// Line widths are in points; the screen has 96 pixels to 72 points. Thinner than a pixel is
// drawn as one pixel.
double penWidth(double points) { return std::max(1.0, points * 96.0 / 72.0); }

// Where an axes sits in its window, as a rectangle relative to the window with y from the top.
// Tiles fill their cell of the grid (ticks and labels go inside it); other axes sit at their
// "Position": normalized positions count from the bottom, pixel positions (the layout's) from
// the top.
QRectF placement(const AxesState& axes, QSize window) {
  // Tile indices count from 1, row by row. Index 5 in a grid of 2 rows and 3 columns is row 1,
  // column 1, giving the rectangle (1/3, 1/2, 1/3, 1/2).
  if (axes.tile) {
    const gfx::Tile& t = *axes.tile;
    const int row = (t.index - 1) / t.cols, col = (t.index - 1) % t.cols;
    return {static_cast<double>(col) / t.cols, static_cast<double>(row) / t.rows, 1.0 / t.cols,
            1.0 / t.rows};
  }
  const gfx::Box& b = axes.position;
  // The bottom-based box is turned to count from the top: a bottom of 0.2 and a height of 0.5 give
  // a top of 0.3.
  if (axes.units == "normalized") return {b[0], 1.0 - b[1] - b[3], b[2], b[3]};
  // The window size is floored at one pixel, so an empty window does not divide by zero.
  const double w = std::max(1, window.width()), h = std::max(1, window.height());
  return {b[0] / w, b[1] / h, b[2] / w, b[3] / h};
}

bool drawnInThreeD(const Object& axes) {
  const gfx::View& view = axes.as<AxesState>().view;
  // Any view other than straight down, or any surface child, sends the axes to the 3-D view.
  if (view.azimuth != 0 || view.elevation != 90) return true;
  for (gfx::Handle child : axes.children) {
    const Object* object = gfx::findObject(child);
    if (object != nullptr && object->kind == ObjectKind::Surface) return true;
  }
  return false;
}

// The largest picture of the axes (width, height), when pictures are all it holds.
std::optional<QSize> picturesOnly(const Object& axes) {
  std::optional<QSize> size;
  for (gfx::Handle child : axes.children) {
    const Object* object = gfx::findObject(child);
    if (object == nullptr) continue;
    // Any child other than a picture image means the result is nullopt. An axes with no children,
    // or whose pictures are unreadable, also gives nullopt, because size is never set.
    if (object->kind != ObjectKind::Image || !object->as<gfx::ImageState>().picture) {
      return std::nullopt;
    }
    if (const QImage* image = pictureImage(object->as<gfx::ImageState>().pictureValue)) {
      size = size ? size->expandedTo(image->size()) : image->size();
    }
  }
  return size;
}

// The smallest positive value the axes' curves hold along `axis` (none: nullopt).
std::optional<double> firstPositive(const Object& axes, Axis axis) {
  std::optional<double> first;
  for (gfx::Handle child : axes.children) {
    const Object* object = gfx::findObject(child);
    if (object == nullptr || object->kind != ObjectKind::Line) continue;
    const auto& line = object->as<gfx::LineState>();
    const auto& value = axis == Axis::X ? line.smallestPositiveX : line.smallestPositiveY;
    if (value && (!first || *value < *first)) first = value;
  }
  return first;
}

// The range an axis shows. Pictures alone are shown whole; a logarithmic axis whose lower
// limit is 0 or below starts at the first positive value of its curves.
QCPRange shownRange(const Object& axes, Axis axis) {
  const auto& state = axes.as<AxesState>();
  const gfx::AxisState& a = axis == Axis::X ? state.x : state.y;
  gfx::Range r = gfx::axisLimits(axes.handle, axis);
  // Only axes with automatic limits are fitted to their pictures.
  if (a.mode == gfx::LimitMode::Auto) {
    if (const auto size = picturesOnly(axes)) {
      r = {0.5, (axis == Axis::X ? size->width() : size->height()) + 0.5};
    }
  }
  if (a.scale == gfx::Scale::Log) {
    // The fallback chain is the curves' smallest positive value, then a thousandth of the upper
    // limit, then 1. The upper limit is raised to ten times the lower if needed. Limits of 0 and
    // 50 with no curves give 0.05 to 50; limits of -5 to -1 give 1 to 10.
    if (!(r.low > 0)) r.low = firstPositive(axes, axis).value_or(r.high / 1000);
    if (!(r.low > 0)) r.low = 1;
    if (!(r.high > r.low)) r.high = r.low * 10;
  }
  return {r.low, r.high};
}

QCPColorGradient gradientOf(const std::vector<gfx::Rgb>& map) {
  QCPColorGradient gradient;
  QMap<double, QColor> stops;
  // The stops are spread evenly from 0 to 1. A single colour is repeated at 1 to give a flat
  // gradient, and an empty map falls back to black to white.
  const size_t n = std::max<size_t>(map.size(), 1);
  for (size_t i = 0; i < map.size(); ++i) {
    stops.insert(n == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1),
                 toQColor(map[i]));
  }
  if (stops.size() == 1) stops.insert(1.0, stops.first());
  if (stops.isEmpty()) stops = {{0.0, Qt::black}, {1.0, Qt::white}};
  gradient.setColorStops(stops);
  gradient.setColorInterpolation(QCPColorGradient::ciRGB);
  // One level per map entry, with at least two, so the cells step through the map's colours.
  gradient.setLevelCount(std::max<int>(2, static_cast<int>(map.size())));
  // NaN cells are left transparent.
  gradient.setNanHandling(QCPColorGradient::nhTransparent);
  return gradient;
}

void setUpAxis(QCPAxis* axis, const gfx::AxisState& state, const QCPRange& range, bool reversed,
               const QFont& ticks, const QFont& label, bool labelled) {
  const bool log = state.scale == gfx::Scale::Log;
  axis->setScaleType(log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
  if (log) {
    axis->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
    axis->setNumberFormat("eb");  // 10 with a raised power
    axis->setNumberPrecision(0);
  } else {
    axis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    axis->setNumberFormat("g");
    axis->setNumberPrecision(6);
  }
  axis->setRange(range);
  // The mirrored top and right axes get the same ranges, scale and direction as the main axes, but
  // with labelled false they show tick marks without values or a label.
  axis->setRangeReversed(reversed);
  axis->grid()->setVisible(false);
  axis->grid()->setSubGridVisible(false);
  axis->setTickLabels(labelled);
  axis->setTickLabelFont(ticks);
  axis->setLabelFont(label);
  if (labelled) axis->setLabel(QString::fromStdString(state.label));
  // Ticks point only into the box, and only a logarithmic axis has subticks.
  axis->setTickLengthIn(4), axis->setTickLengthOut(0);
  axis->setSubTickLengthIn(log ? 2 : 0), axis->setSubTickLengthOut(0);
}

}  // namespace

// A 2-D axes: an axis rect with a box of four axes, its curves, images and pictures, legend.
class AxesView {
 public:
  AxesView(QCustomPlot* plot, QCPAxisRect* rect, const Object& axes, const gfx::FigureState& figure)
      : plot_(plot), rect_(rect), handle_(axes.handle) {
    const auto& state = axes.as<AxesState>();
    QCPAxis* x = rect->axis(QCPAxis::atBottom);
    QCPAxis* y = rect->axis(QCPAxis::atLeft);
    xRange_ = shownRange(axes, Axis::X);
    yRange_ = shownRange(axes, Axis::Y);
    const bool reversed = state.yDirection == gfx::YDirection::Reverse;
    const QFont ticks = fontOf(state.fontSize), label = fontOf(state.fontSize * 1.1);
    setUpAxis(x, state.x, xRange_, false, ticks, label, true);
    setUpAxis(y, state.y, yRange_, reversed, ticks, label, true);
    setUpAxis(rect->axis(QCPAxis::atTop), state.x, xRange_, false, ticks, label, false);
    setUpAxis(rect->axis(QCPAxis::atRight), state.y, yRange_, reversed, ticks, label, false);
    // The top and right axes follow every range change of the bottom and left axes, so the box's
    // ticks stay in step when the user zooms or drags.
    for (QCPAxis* mirror : {rect->axis(QCPAxis::atTop), rect->axis(QCPAxis::atRight)}) {
      QCPAxis* main = mirror == rect->axis(QCPAxis::atTop) ? x : y;
      QObject::connect(main, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), mirror,
                       qOverload<const QCPRange&>(&QCPAxis::setRange));
    }
    // Hiding an axes hides its box, ticks and labels; what is drawn in it stays.
    for (QCPAxis* axis : rect->axes()) axis->setVisible(axes.visible);
    rect->setBackground(axes.visible ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    // A hidden axes that is not a tile has no margins, so what it holds fills its whole placement.
    if (!axes.visible && !state.tile) {
      rect->setAutoMargins(QCP::msNone);
      rect->setMargins(QMargins());
    }

    std::vector<QCPAbstractPlottable*> curves;
    for (gfx::Handle child : axes.children) {
      const Object* object = gfx::findObject(child);
      if (object == nullptr) continue;
      if (object->kind == ObjectKind::Line) {
        // A nullptr is kept in the list so that indices still line up with the legend texts.
        curves.push_back(addCurve(*object, state));  // nullptr for an empty curve
      } else if (object->kind == ObjectKind::Image) {
        addImage(*object, figure);
      }
    }
    if (!state.legend.empty() &&
        std::any_of(curves.begin(), curves.end(), [](auto* c) { return c != nullptr; })) {
      addLegend(state, curves);
    }

    // Wheel zoom and drag act on the bottom and left axes only.
    if (figure.zoom) {
      rect->setRangeZoom(Qt::Horizontal | Qt::Vertical);
      rect->setRangeZoomAxes(x, y);
      rect->setRangeDrag(Qt::Horizontal | Qt::Vertical);
      rect->setRangeDragAxes(x, y);
    }
  }

  // The reduced curves and image cells for the axis rect's size and ranges now.
  void refreshDetail() {
    QCPAxis* x = rect_->axis(QCPAxis::atBottom);
    QCPAxis* y = rect_->axis(QCPAxis::atLeft);
    const ShownAxis shownX{x->range().lower, x->range().upper,
                           x->scaleType() == QCPAxis::stLogarithmic};
    // The rect's pixel width is used as the column count, with at least one column.
    const int columns = std::max(1, rect_->width());
    for (Curve& curve : curves_) {
      // A curve is reduced again only when the column count or the shown x range has changed since
      // its last reduction.
      if (curve.columns == columns && curve.shownX.low == shownX.low &&
          curve.shownX.high == shownX.high && curve.shownX.log == shownX.log) {
        continue;
      }
      curve.columns = columns;
      curve.shownX = shownX;
      // An empty x passes an empty span instead of reading x.
      const auto xs = curve.x.isEmpty() ? std::span<const double>() : curve.x.real();
      const CurvePoints points =
          curvePointsForScreen(xs, curve.y.real(), shownX, curve.logY, columns);
      QVector<QCPGraphData> data(static_cast<qsizetype>(points.x.size()));
      for (size_t i = 0; i < points.x.size(); ++i) {
        data[static_cast<qsizetype>(i)] = QCPGraphData(points.x[i], points.y[i]);
      }
      // true tells QCustomPlot the data is already sorted by key.
      curve.graph->data()->set(data, true);
      // A curve with more points than pixel columns is a band of vertical strokes: smoothing
      // their edges shows nothing, and costs tens of milliseconds per curve of noise.
      curve.graph->setAntialiased(points.x.size() <= 2 * static_cast<size_t>(columns));
    }
    const QSize pixels = rect_->size();
    for (Image& image : images_) {
      // An image is pooled again only when the rect's pixel size or either shown range has
      // changed.
      if (image.pixels == pixels && image.shownX == x->range() && image.shownY == y->range()) {
        continue;
      }
      if (!gfx::isHandle(image.handle)) continue;  // gone: the window is redrawn soon
      image.pixels = pixels;
      image.shownX = x->range();
      image.shownY = y->range();
      fillImage(image);
    }
  }

  // Back to the ranges the model gives (after the user zoomed).
  void restoreRanges() {
    rect_->axis(QCPAxis::atBottom)->setRange(xRange_);
    rect_->axis(QCPAxis::atLeft)->setRange(yRange_);
  }

 private:
  struct Curve {
    QCPGraph* graph = nullptr;
    rt::NumArray x, y;  // shared with the model, never copied
    bool logY = false;
    // The -1 column count never matches a real width, so the first refreshDetail always reduces
    // the curve.
    ShownAxis shownX{0, 0, false};
    int columns = -1;
  };
  struct Image {
    gfx::Handle handle = 0;
    QCPColorMap* map = nullptr;
    gfx::Range colours;
    // A default QSize is invalid, so the first refreshDetail always fills the image.
    QSize pixels;
    QCPRange shownX, shownY;
  };

  QCPAbstractPlottable* addCurve(const Object& object, const AxesState& axes) {
    const auto& line = object.as<gfx::LineState>();
    // A curve with no points creates no plottable.
    if (line.count == 0) return nullptr;
    QPen pen(toQColor(line.colour), penWidth(line.width), penStyle(line.style));
    pen.setCapStyle(Qt::FlatCap);
    QCPScatterStyle marker(markerShape(line.marker), toQColor(line.colour),
                           line.marker == '.' ? 4 : 6);
    QCPAxis* x = rect_->axis(QCPAxis::atBottom);
    QCPAxis* y = rect_->axis(QCPAxis::atLeft);
    const bool logX = axes.x.scale == gfx::Scale::Log, logY = axes.y.scale == gfx::Scale::Log;
    // A curve with no x values or ascending x becomes a QCPGraph, listed in curves_ and reduced in
    // refreshDetail. Any other curve becomes a QCPCurve that keeps every point and is never
    // refreshed.
    if (line.x.isEmpty() || isAscending(line.x.real())) {
      auto* graph = new QCPGraph(x, y);
      graph->setPen(pen);
      graph->setScatterStyle(marker);
      graph->setLineStyle(line.style == gfx::LineStyle::None ? QCPGraph::lsNone : QCPGraph::lsLine);
      graph->setAdaptiveSampling(false);  // the points are reduced to the screen already
      curves_.push_back({graph, line.x, line.y, logY});
      return graph;
    }
    // x values that go back and forth: every point, in the order given.
    auto* curve = new QCPCurve(x, y);
    curve->setPen(pen);
    curve->setScatterStyle(marker);
    curve->setLineStyle(line.style == gfx::LineStyle::None ? QCPCurve::lsNone : QCPCurve::lsLine);
    const auto xs = line.x.real();
    const CurvePoints points = allCurvePoints(xs, line.y.real(), logX, logY);
    QVector<QCPCurveData> data(static_cast<qsizetype>(points.x.size()));
    for (size_t i = 0; i < points.x.size(); ++i) {
      // Each point's position is its sort key, so the curve keeps the order the points were given
      // in.
      data[static_cast<qsizetype>(i)] =
          QCPCurveData(static_cast<double>(i), points.x[i], points.y[i]);
    }
    curve->data()->set(data, true);
    return curve;
  }

  void addImage(const Object& object, const gfx::FigureState& figure) {
    const auto& image = object.as<gfx::ImageState>();
    QCPAxis* x = rect_->axis(QCPAxis::atBottom);
    QCPAxis* y = rect_->axis(QCPAxis::atLeft);
    if (image.picture) {
      if (const QImage* picture = pictureImage(image.pictureValue)) {
        new PictureItem(plot_, rect_, *picture);  // the plot owns its items
      }
      return;
    }
    auto* map = new QCPColorMap(x, y);
    // Colours come from the figure's colour map, stretched over the axes' colour limits.
    map->setGradient(gradientOf(figure.colourMap));
    const gfx::Range colours = gfx::colourRange(handle_);
    map->setDataRange(QCPRange(colours.low, colours.high));
    map->setInterpolate(false);
    // No interpolation means each cell is drawn as a solid block.
    map->setTightBoundary(false);
    images_.push_back({object.handle, map, colours, QSize(), QCPRange(), QCPRange()});
  }

  // The image's cells at the screen's resolution; minus infinity takes the lowest colour.
  void fillImage(Image& image) {
    const gfx::DisplayGrid& display = gfx::displayGrid(image.handle);
    const QSize pixels = rect_->size();
    // The display grid is pooled over the image's shown ranges, with the rect's pixel width and
    // height as the counts.
    const ScreenGrid grid = poolForScreen(
        display, {image.shownX.lower, image.shownX.upper}, {image.shownY.lower, image.shownY.upper},
        std::max(1, pixels.width()), std::max(1, pixels.height()));
    auto* data = image.map->data();
    // When nothing of the image lies in view, the map's cells are cleared.
    if (grid.rows == 0 || grid.cols == 0) {
      data->clear();
      return;
    }
    // A single cell each way is drawn as two halves (the plot needs two cells for a width).
    const auto span = [](double first, double last, int64_t cells, double wholeCell) {
      if (cells > 1)
        return std::pair<QCPRange, int>{QCPRange(first, last), static_cast<int>(cells)};
      // Two cells centred a quarter cell either side of the single one together cover the whole
      // cell. A cell 1 wide at x = 3 gives centres 2.75 and 3.25, each half a unit wide, spanning
      // 2.5 to 3.5.
      return std::pair<QCPRange, int>{QCPRange(first - wholeCell / 4, first + wholeCell / 4), 2};
    };
    const auto [keys, keyCells] = span(grid.xFirst, grid.xLast, grid.cols, grid.xCell);
    const auto [values, valueCells] = span(grid.yFirst, grid.yLast, grid.rows, grid.yCell);
    data->setSize(keyCells, valueCells);
    data->setRange(keys, values);
    const double low = image.colours.low, high = image.colours.high;
    for (int c = 0; c < keyCells; ++c) {
      // The index is clamped so both halves of a single cell read that cell.
      const int64_t sc = std::min<int64_t>(c, grid.cols - 1);
      for (int r = 0; r < valueCells; ++r) {
        const int64_t sr = std::min<int64_t>(r, grid.rows - 1);
        // The pooled values are column-major, like the wire frames.
        double v = grid.values[static_cast<size_t>(sc * grid.rows + sr)];
        if (std::isinf(v)) v = v < 0 ? low : high;  // never an infinity to the plot
        data->setCell(c, r, v);
      }
    }
  }

  void addLegend(const AxesState& state, const std::vector<QCPAbstractPlottable*>& curves) {
    auto* legend = new QCPLegend;
    // The legend sits inside the axis rect, at its top right.
    rect_->insetLayout()->addElement(legend, Qt::AlignTop | Qt::AlignRight);
    legend->setLayer(QStringLiteral("legend"));
    legend->setFont(fontOf(state.fontSize));
    // Nearly opaque white, with alpha 235 of 255.
    legend->setBrush(QBrush(QColor(255, 255, 255, 235)));
    legend->setIconSize(24, 10);
    legend->setRowSpacing(0);
    // Texts pair with curves in drawing order; an empty curve keeps its text unshown.
    for (size_t i = 0; i < curves.size() && i < state.legend.size(); ++i) {
      if (curves[i] == nullptr) continue;
      curves[i]->setName(QString::fromStdString(state.legend[i]));
      legend->addItem(new QCPPlottableLegendItem(legend, curves[i]));
    }
  }

  QCustomPlot* plot_;
  QCPAxisRect* rect_;
  gfx::Handle handle_;
  QCPRange xRange_, yRange_;
  std::vector<Curve> curves_;
  std::vector<Image> images_;
};

PlotCanvas::PlotCanvas(QWidget* parent) : QCustomPlot(parent) {
  // Curves reach the legend only through addLegend.
  setAutoAddPlottableToLegend(false);
  setNoAntialiasingOnDrag(true);
  setPlottingHint(QCP::phCacheLabels, true);
  plotLayout()->clear();
  // Every layout, including one after a resize, runs refreshDetail, so the reductions follow the
  // rects' current size.
  connect(this, &QCustomPlot::afterLayout, this, &PlotCanvas::refreshDetail);
  // After restoring the ranges, the replot is queued rather than drawn at once.
  connect(this, &QCustomPlot::mouseDoubleClick, this, [this] {
    restoreRanges();
    replot(rpQueuedReplot);
  });
}

PlotCanvas::~PlotCanvas() = default;

void PlotCanvas::rebuild(const Object& window, QSize windowSize) {
  const auto& figure = window.as<gfx::FigureState>();
  // The views go first because they hold pointers into the layout. The margin groups are deleted
  // before the rects that use them are cleared away.
  views_.clear();
  hasAxes_ = false;
  for (QCPMarginGroup* group : marginGroups_) delete group;
  marginGroups_.clear();
  clearPlottables();
  clearItems();
  plotLayout()->clear();
  setBackground(QBrush(toQColor(figure.colour)));
  // With zoom on, the wheel zooms and a dragged rectangle selects the range to zoom to.
  setInteractions(figure.zoom ? QCP::Interactions(QCP::iRangeZoom) : QCP::Interactions());
  setSelectionRectMode(figure.zoom ? QCP::srmZoom : QCP::srmNone);

  auto* inset = new QCPLayoutInset;
  plotLayout()->addElement(0, 0, inset);
  // The key is the grid's column count and the column, so tiles from grids of different widths
  // never share a group.
  std::map<std::pair<int, int>, QCPMarginGroup*> columns;  // tiles of one column align
  for (gfx::Handle child : window.children) {
    const Object* axes = gfx::findObject(child);
    if (axes == nullptr || axes->kind != ObjectKind::Axes) continue;
    const auto& state = axes->as<AxesState>();
    auto* cell = new QCPLayoutGrid;
    inset->addElement(cell, placement(state, windowSize));
    cell->setRowSpacing(0);
    if (!state.title.empty()) {
      auto* title = new QCPTextElement(this, QString::fromStdString(state.title),
                                       fontOf(state.fontSize * 1.1, true));
      cell->addElement(0, 0, title);
    }
    // The body goes in row 1 when there is a title, and in row 0 otherwise.
    const int bodyRow = cell->rowCount();
    hasAxes_ = true;
    if (drawnInThreeD(*axes)) {
      // Drawn whole from its decimated copy: nothing to refresh on a resize.
      cell->addElement(bodyRow, 0, new MeshView(this, *axes, figure.colourMap));
      // The large stretch factor gives the body nearly all of the cell's height, leaving the title
      // only its own.
      cell->setRowStretchFactor(bodyRow, 1000);
      continue;
    }
    auto* rect = new QCPAxisRect(this, true);
    cell->addElement(bodyRow, 0, rect);
    cell->setRowStretchFactor(bodyRow, 1000);
    if (state.tile) {
      const int col = (state.tile->index - 1) % state.tile->cols;
      QCPMarginGroup*& group = columns[{state.tile->cols, col}];
      if (group == nullptr) {
        group = new QCPMarginGroup(this);
        marginGroups_.push_back(group);
      }
      rect->setMarginGroup(QCP::msLeft | QCP::msRight, group);
    }
    views_.push_back(std::make_unique<AxesView>(this, rect, *axes, figure));
  }
  // A queued replot merges with others requested before the event loop next runs.
  replot(rpQueuedReplot);
}

void PlotCanvas::refreshDetail() {
  for (auto& view : views_) view->refreshDetail();
}

// Each AxesView sets its bottom and left axes back to the ranges worked out at rebuild.
void PlotCanvas::restoreRanges() {
  for (auto& view : views_) view->restoreRanges();
}

}  // namespace qtfront
