/*
 * Draws a 3-D axes by hand. The constructor copies from the model the view, the ranges, the labels
 * and a pooled grid for each surface. draw then maps data into a unit box, scales the box's
 * projection to fit the element, and paints in order: the back planes with grid lines, the wire
 * cells from far to near, and last the ticks and labels on the front floor edges and the leftmost
 * upright. draw reads only the copies, not the model.
 */
#include "platform/qt/mesh_view.h"

#include <QFontMetricsF>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/qt/mesh_geometry.h"
#include "platform/qt/qt_colours.h"
#include "platform/qt/screen_grid.h"

namespace qtfront {
namespace {

// Lines of a wire frame at most, each way: denser frames only darken the picture.
constexpr int64_t kWireLines = 72;
// Height of the box relative to its width and depth.
constexpr double kBoxHeight = 0.75;

QString lineOf(const std::string& text) { return QString::fromStdString(text); }

// Six significant digits, so a value such as 0.30000000000000004 shows as 0.3.
QString tickText(double v) { return QString::number(v, 'g', 6); }

}  // namespace

MeshView::MeshView(QCustomPlot* plot, const gfx::Object& axes,
                   const std::vector<gfx::Rgb>& colourMap)
    : QCPLayoutElement(plot), map_(colourMap) {
  const auto& state = axes.as<gfx::AxesState>();
  view_ = state.view;
  x_ = gfx::axisLimits(axes.handle, gfx::Axis::X);
  y_ = gfx::axisLimits(axes.handle, gfx::Axis::Y);
  z_ = gfx::axisLimits(axes.handle, gfx::Axis::Z);
  colours_ = gfx::colourRange(axes.handle);
  xLabel_ = lineOf(state.x.label);
  yLabel_ = lineOf(state.y.label);
  zLabel_ = lineOf(state.z.label);
  fontSize_ = state.fontSize;
  boxVisible_ = axes.visible;
  // Only surfaces are drawn; handles the model no longer knows and all other kinds of children are
  // skipped.
  for (gfx::Handle child : axes.children) {
    const gfx::Object* object = gfx::findObject(child);
    if (object == nullptr || object->kind != gfx::ObjectKind::Surface) continue;
    // The grid is pooled over the shown x and y ranges, with kWireLines given as both the column
    // count and the row count.
    const ScreenGrid grid = poolForScreen(gfx::displayGrid(child), x_, y_, kWireLines, kWireLines);
    if (grid.rows < 1 || grid.cols < 1) continue;
    Wire wire;
    wire.rows = grid.rows;
    wire.cols = grid.cols;
    wire.z = grid.values;
    for (int64_t c = 0; c < grid.cols; ++c) {
      // Columns are spread evenly from xFirst to xLast; with 3 columns t is 0, 0.5 and 1, and a
      // single column sits at xFirst.
      const double t = grid.cols == 1 ? 0 : static_cast<double>(c) / (grid.cols - 1);
      wire.x.push_back(grid.xFirst + (grid.xLast - grid.xFirst) * t);
    }
    for (int64_t r = 0; r < grid.rows; ++r) {
      const double t = grid.rows == 1 ? 0 : static_cast<double>(r) / (grid.rows - 1);
      wire.y.push_back(grid.yFirst + (grid.yLast - grid.yFirst) * t);
    }
    wires_.push_back(std::move(wire));
  }
}

void MeshView::draw(QCPPainter* painter) {
  const QRectF area = rect();
  // An area narrower or shorter than 20 pixels draws nothing, and returns before save so there is
  // nothing to restore.
  if (area.width() < 20 || area.height() < 20) return;
  painter->save();
  painter->setAntialiasing(true);
  QFont font = painter->font();
  font.setPointSizeF(fontSize_);
  painter->setFont(font);
  const QFontMetricsF metrics(font);

  const ViewProjection project(view_.azimuth, view_.elevation);
  // Data to the box [-0.5, 0.5] x [-0.5, 0.5] x [-kBoxHeight / 2, kBoxHeight / 2].
  const auto unit = [](double v, gfx::Range r) { return (v - r.low) / (r.high - r.low) - 0.5; };
  const auto inBox = [&](double x, double y, double z) {
    return project(unit(x, x_), unit(y, y_), unit(z, z_) * kBoxHeight);
  };

  // Fit the box's corners into the area, leaving room for tick labels and axis labels.
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  // Projects all eight box corners and keeps their bounding box on the screen.
  for (double cx : {x_.low, x_.high}) {
    for (double cy : {y_.low, y_.high}) {
      for (double cz : {z_.low, z_.high}) {
        const ScreenPoint p = inBox(cx, cy, cz);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      }
    }
  }
  // Leaves two and a half line heights on each side for tick values and axis names.
  const double pad = metrics.height() * 2.5;
  // The smaller of the two fits keeps the box's proportions. For a 400 by 300 area with a pad of
  // 25, the factors are 350 and 250 divided by the box's screen width and height. The 1e-9 floor
  // avoids dividing by zero when the box projects flat.
  const double scale = std::min((area.width() - 2 * pad) / std::max(maxX - minX, 1e-9),
                                (area.height() - 2 * pad) / std::max(maxY - minY, 1e-9));
  // Written as a negated test so that NaN also ends the drawing, as does an area smaller than the
  // padding. The painter is restored before returning.
  if (!(scale > 0)) {
    painter->restore();
    return;
  }
  const QPointF centre = area.center();
  const double midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
  const auto toScreen = [&](const ScreenPoint& p) {
    // The screen's y grows downward and ScreenPoint's y grows upward, so y is subtracted.
    return QPointF(centre.x() + (p.x - midX) * scale, centre.y() - (p.y - midY) * scale);
  };
  const auto at = [&](double x, double y, double z) { return toScreen(inBox(x, y, z)); };

  // For each axis, the end of the box whose plane lies away from the eye (the back plane).
  const auto farEnd = [&](int axis, gfx::Range r) {
    // Each end is probed at the middle of the other two axes. The end with the smaller depth is
    // farther from the eye, and a tie picks the low end.
    const double probe[2] = {r.low, r.high};
    double depth[2];
    for (int k = 0; k < 2; ++k) {
      const double x = axis == 0 ? probe[k] : (x_.low + x_.high) / 2;
      const double y = axis == 1 ? probe[k] : (y_.low + y_.high) / 2;
      const double z = axis == 2 ? probe[k] : (z_.low + z_.high) / 2;
      depth[k] = inBox(x, y, z).depth;
    }
    return depth[0] <= depth[1] ? r.low : r.high;
  };
  const double backX = farEnd(0, x_), backY = farEnd(1, y_), backZ = farEnd(2, z_);
  // The front end is whichever end of the range is not the back one.
  const double frontX = backX == x_.low ? x_.high : x_.low;
  const double frontY = backY == y_.low ? y_.high : y_.low;

  // About five ticks per axis, all from niceTicks.
  const std::vector<double> xTicks = niceTicks(x_.low, x_.high, 5);
  const std::vector<double> yTicks = niceTicks(y_.low, y_.high, 5);
  const std::vector<double> zTicks = niceTicks(z_.low, z_.high, 5);

  if (boxVisible_) {
    // The three back planes, white with light grid lines at the ticks.
    const QPen edge(QColor(38, 38, 38), 1);
    const QPen grid(QColor(225, 225, 225), 1);
    const auto plane = [&](const std::array<QPointF, 4>& corners) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(Qt::white);
      painter->drawPolygon(corners.data(), 4);
    };
    // The three back planes: the one at backZ, and the sides at backX and at backY. Each is filled
    // white before any grid line is drawn, so the lines stay visible.
    plane({at(x_.low, y_.low, backZ), at(x_.high, y_.low, backZ), at(x_.high, y_.high, backZ),
           at(x_.low, y_.high, backZ)});
    plane({at(backX, y_.low, z_.low), at(backX, y_.high, z_.low), at(backX, y_.high, z_.high),
           at(backX, y_.low, z_.high)});
    plane({at(x_.low, backY, z_.low), at(x_.high, backY, z_.low), at(x_.high, backY, z_.high),
           at(x_.low, backY, z_.high)});
    painter->setPen(grid);
    // Each tick value draws one line on each of the two back planes that contain its axis.
    for (double x : xTicks) {
      painter->drawLine(at(x, y_.low, backZ), at(x, y_.high, backZ));
      painter->drawLine(at(x, backY, z_.low), at(x, backY, z_.high));
    }
    for (double y : yTicks) {
      painter->drawLine(at(x_.low, y, backZ), at(x_.high, y, backZ));
      painter->drawLine(at(backX, y, z_.low), at(backX, y, z_.high));
    }
    for (double z : zTicks) {
      painter->drawLine(at(backX, y_.low, z), at(backX, y_.high, z));
      painter->drawLine(at(x_.low, backY, z), at(x_.high, backY, z));
    }
    // The back edges of the planes light, the floor's front edges (the x and y axes) dark.
    painter->setPen(QPen(QColor(190, 190, 190), 1));
    // These are the three lines where two back planes meet.
    painter->drawLine(at(x_.low, backY, backZ), at(x_.high, backY, backZ));
    painter->drawLine(at(backX, y_.low, backZ), at(backX, y_.high, backZ));
    painter->drawLine(at(backX, backY, z_.low), at(backX, backY, z_.high));
    painter->setPen(edge);
    // These are the edges of the backZ plane that lie on the front ends of y and x; the ticks are
    // drawn along them later.
    painter->drawLine(at(x_.low, frontY, backZ), at(x_.high, frontY, backZ));
    painter->drawLine(at(frontX, y_.low, backZ), at(frontX, y_.high, backZ));
  }

  // The wire frames: each cell a white quadrilateral with coloured edges, far cells first.
  struct Cell {
    // The mean depth of the four corners, used to sort cells.
    double depth;
    std::array<QPointF, 4> corners;
    QColor colour;
  };
  std::vector<Cell> cells;
  for (const Wire& wire : wires_) {
    const auto z = [&](int64_t r, int64_t c) {
      // Values are column-major: with 4 rows, the value at row 1 and column 2 sits at index 2 * 4
      // + 1 = 9.
      const double v = wire.z[static_cast<size_t>(c * wire.rows + r)];
      if (std::isnan(v)) return v;
      return std::clamp(v, z_.low, z_.high);  // minus infinity rests on the floor
    };
    for (int64_t c = 0; c + 1 < wire.cols; ++c) {
      for (int64_t r = 0; r + 1 < wire.rows; ++r) {
        // The corners go round the cell in order, so the polygon never crosses itself.
        const int64_t rs[4] = {r, r, r + 1, r + 1};
        const int64_t cs[4] = {c, c + 1, c + 1, c};
        Cell cell{};
        double height = 0;
        bool complete = true;
        // The loop stops at the first NaN corner, and the whole cell is skipped. For complete
        // cells, depth and height are averages over the four corners.
        for (int k = 0; k < 4 && complete; ++k) {
          const double h = z(rs[k], cs[k]);
          complete = !std::isnan(h);
          const ScreenPoint p =
              inBox(wire.x[static_cast<size_t>(cs[k])], wire.y[static_cast<size_t>(rs[k])], h);
          cell.corners[static_cast<size_t>(k)] = toScreen(p);
          cell.depth += p.depth / 4;
          height += h / 4;
        }
        if (!complete) continue;
        // The edge colour comes from the cell's mean height within the colour limits.
        cell.colour = mapColour(map_, colours_, height);
        cells.push_back(cell);
      }
    }
  }
  // Ascending depth puts the farthest cells first. The nearer white faces painted later cover the
  // cells behind them.
  std::sort(cells.begin(), cells.end(),
            [](const Cell& a, const Cell& b) { return a.depth < b.depth; });
  painter->setBrush(Qt::white);
  for (const Cell& cell : cells) {
    painter->setPen(QPen(cell.colour, 1));
    painter->drawPolygon(cell.corners.data(), 4);
  }

  if (boxVisible_) {
    // Ticks and their values along the front edges of the floor and a left upright.
    painter->setPen(QPen(QColor(38, 38, 38), 1));
    const QPointF boxCentre =
        toScreen(inBox((x_.low + x_.high) / 2, (y_.low + y_.high) / 2, backZ));
    // Returns the unit screen vector from the box centre to the middle of the edge. When the two
    // coincide it falls back to straight down on the screen.
    const auto outward = [&](QPointF from, QPointF to) {
      QPointF d = (from + to) / 2 - boxCentre;
      const double length = std::hypot(d.x(), d.y());
      return length > 0 ? d / length : QPointF(0, 1);
    };
    const auto label = [&](QPointF anchor, QPointF direction, const QString& text) {
      const QSizeF size = metrics.size(0, text);
      // Moves the text half its size along the direction, so its near side touches the anchor:
      // with direction (0, 1) and text 30 by 12, the centre lands 6 pixels below the anchor.
      const QPointF centreOf =
          anchor + QPointF(direction.x() * size.width() / 2, direction.y() * size.height() / 2);
      painter->drawText(QRectF(centreOf.x() - size.width() / 2, centreOf.y() - size.height() / 2,
                               size.width(), size.height()),
                        Qt::AlignCenter, text);
    };
    // Tick marks are 0.3 line heights long, and the values start at 1.5 tick lengths from the
    // edge.
    const double tick = metrics.height() * 0.3;
    const auto axisTicks = [&](const std::vector<double>& ticks, auto point, QPointF direction,
                               const QString& name) {
      for (double v : ticks) {
        const QPointF p = point(v);
        painter->drawLine(p, p + direction * tick);
        label(p + direction * tick * 1.5, direction, tickText(v));
      }
      // The axis name goes 2.2 line heights out from the middle of the first and last ticks. It is
      // left out when there is no tick to place it by.
      if (!name.isEmpty() && !ticks.empty()) {
        const QPointF mid = (point(ticks.front()) + point(ticks.back())) / 2;
        label(mid + direction * metrics.height() * 2.2, direction, name);
      }
    };
    const QPointF xFrom = at(x_.low, frontY, backZ), xTo = at(x_.high, frontY, backZ);
    axisTicks(
        xTicks, [&](double v) { return at(v, frontY, backZ); }, outward(xFrom, xTo), xLabel_);
    const QPointF yFrom = at(frontX, y_.low, backZ), yTo = at(frontX, y_.high, backZ);
    axisTicks(
        yTicks, [&](double v) { return at(frontX, v, backZ); }, outward(yFrom, yTo), yLabel_);
    // The upright drawn leftmost on the screen carries the z ticks.
    double uprightX = x_.low, uprightY = y_.low, leftmost = INFINITY;
    // Of the four floor corners, the one drawn farthest left on the screen takes the z axis.
    for (double cx : {x_.low, x_.high}) {
      for (double cy : {y_.low, y_.high}) {
        const double sx = at(cx, cy, z_.low).x();
        if (sx < leftmost) leftmost = sx, uprightX = cx, uprightY = cy;
      }
    }
    painter->drawLine(at(uprightX, uprightY, z_.low), at(uprightX, uprightY, z_.high));
    axisTicks(
        zTicks, [&](double v) { return at(uprightX, uprightY, v); }, QPointF(-1, 0), zLabel_);
  }
  painter->restore();
}

}  // namespace qtfront
