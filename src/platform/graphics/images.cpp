// Images with scaled colours, true-colour pictures, mesh surfaces, colour maps and zoom.
#include <string>

#include "platform/graphics/graphics.h"
#include "platform/graphics/grid_data.h"
#include "platform/graphics/store.h"

namespace gfx {

using detail::changed;
using detail::objectOf;
using detail::stateOf;

namespace {

// The axes for a new image or surface, emptied unless curve hold is on. Drawing it lets go of
// the full data earlier drawings still hold.
Object& axesForGrid(bool& cleared) {
  // Settling comes before the axes are read or cleared, so the full data that earlier drawings
  // still hold is let go before the new drawing is added.
  detail::settlePending();
  Object& axes = objectOf(currentAxes());
  // Only an axes emptied here is set up for the new drawing; with hold on, the axes keeps its
  // direction and view as they were.
  cleared = !axes.as<AxesState>().hold;
  if (cleared) detail::clearAxes(axes);
  return axes;
}

// A drawing that still holds its full data is listed as pending, so the next settle can let that
// data go and leave only its display grid.
Handle addGridObject(Object& axes, ObjectKind kind, ObjectState state, bool holdsFullData) {
  Object& added = detail::addObject(detail::newObjectHandle(), kind, axes.handle, std::move(state));
  if (holdsFullData) detail::store().pending.push_back(added.handle);
  detail::announce(added);
  return added.handle;
}

// Images are shown the image way, row 1 at the top, until the axis direction "xy" is asked for.
void showImageWay(Object& axes) {
  stateOf<AxesState>(axes).yDirection = YDirection::Reverse;
  changed(axes, "YDir");
}

Handle imageOf(GridData grid) {
  bool cleared = false;
  Object& axes = axesForGrid(cleared);
  if (cleared) showImageWay(axes);
  // This is read before the grid is moved into the state, after which `grid` can no longer be
  // relied on.
  const bool holds = grid.holdsFullData();
  ImageState state;
  state.grid = std::move(grid);
  return addGridObject(axes, ObjectKind::Image, std::move(state), holds);
}

Handle surfaceOf(GridData grid) {
  bool cleared = false;
  Object& axes = axesForGrid(cleared);
  if (cleared) {
    // A fresh axes shows a surface from azimuth -40 and elevation 30 instead of the straight-down
    // 2-D view.
    stateOf<AxesState>(axes).view = View{-40, 30};
    changed(axes, "View");
  }
  const bool holds = grid.holdsFullData();
  SurfaceState state;
  state.grid = std::move(grid);
  return addGridObject(axes, ObjectKind::Surface, std::move(state), holds);
}

}  // namespace

Handle imageScaled(const rt::NumArray& x, const rt::NumArray& y, const rt::NumArray& values) {
  return imageOf(detail::makeGridData(x, y, values, "image"));
}

Handle imageScaled(const rt::NumArray& x, const rt::NumArray& y,
                   std::shared_ptr<ReducedImage> values) {
  return imageOf(detail::makeGridData(x, y, std::move(values), "image"));
}

std::pair<int64_t, int64_t> imageRowsDrawn(int64_t rows, int64_t cols, Range shownY) {
  return detail::rowsDrawn(rows, cols, shownY);
}

DisplayGrid displayLayout(GridWindow window) { return detail::gridLayout(window); }

Handle imagePicture(const rt::NumArray& picture) {
  picture.require();
  // A real matrix is drawn as an image with scaled colours, against column and row numbers (empty
  // x and y).
  if (picture.isReal()) return imageScaled(rt::NumArray(), rt::NumArray(), picture);
  // Anything else must be the opaque picture value, which is kept as given and drawn as it is.
  if (!picture.isOpaque()) {
    detail::fail("A picture must be the value the picture reader gives, or a real matrix.");
  }
  bool cleared = false;
  Object& axes = axesForGrid(cleared);
  if (cleared) showImageWay(axes);
  ImageState state;
  state.picture = true;
  state.pictureValue = picture;
  // A picture has no grid data, so nothing is added to the pending list.
  return addGridObject(axes, ObjectKind::Image, std::move(state), false);
}

Handle meshSurface(const rt::NumArray& x, const rt::NumArray& y, const rt::NumArray& z) {
  return surfaceOf(detail::makeGridData(x, y, z, "mesh surface"));
}

Handle meshSurface(const rt::NumArray& x, const rt::NumArray& y, std::shared_ptr<ReducedImage> z) {
  return surfaceOf(detail::makeGridData(x, y, std::move(z), "mesh surface"));
}

void colourMapJet() {
  Object& figure = objectOf(currentFigure());
  auto& state = stateOf<FigureState>(figure);
  // The map is set on the figure, so it applies to every image and surface the figure holds.
  state.colourMap = jetColourMap();
  state.colourMapName = "jet";
  changed(figure, "Colormap");
}

void zoomOn() {
  Object& figure = objectOf(currentFigure());
  stateOf<FigureState>(figure).zoom = true;
  changed(figure, "Zoom");
}

// Lets go of the full data held by drawings made so far; each of them then keeps only its display
// grid.
void settleDrawing() { detail::settlePending(); }

}  // namespace gfx
