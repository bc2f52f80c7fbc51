// The graphics model as its readers see it: the object tree, each object's state, and the
// change notifications that the front end subscribes to.
//
// root (handle 0) > windows (figures, layout windows, dialogs) > axes and controls > lines,
// images, surfaces. Numbered figures have their number as handle; every other object but the
// root has a handle that is not a whole number, so selecting figure N never lands on another
// object. Layout windows (the main window) get handles between 0 and 1.
//
// The model never waits for drawing: it calls its observers synchronously with what changed and
// goes on. An observer records the change (marks a window for repaint) and must not change the
// model from inside the call. Everything runs on the program's one thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/runtime/huge_pages.h"
#include "platform/runtime/num_array.h"

namespace gfx {

using Handle = double;
inline constexpr Handle kRootHandle = 0;

enum class ObjectKind { Root, Figure, Axes, Line, Image, Surface, Control, Dialog };
// "root", "figure", "axes", "line", "image", "surface", "control", "dialog" (the "Type" property).
std::string_view kindName(ObjectKind kind);

// Colours are red, green, blue in [0, 1].
struct Rgb {
  double r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Range {
  double low = 0, high = 1;
  bool operator==(const Range&) const = default;
};

enum class LimitMode { Auto, Manual };
enum class Scale { Linear, Log };
enum class Axis { X, Y, Z };
enum class LineStyle { Solid, Dashed, Dotted, DashDot, None };
// Normal: y grows upward (row 1 of an image at the bottom). Reverse: y grows downward, the way
// an image is shown until the axis direction "xy" is asked for.
enum class YDirection { Normal, Reverse };
enum class ControlStyle { Edit, Popup, CheckBox, PushButton, StaticText, Frame };
enum class DialogKind { Error, Help, Warning };

// Position and size: left, top, width, height, from the top-left corner of the screen (a figure)
// or of the window (a control, a pixel-placed axes), in pixels or, in "normalized" units, as parts
// of it. In normalized units the second value of a control or an axes is its bottom.
using Box = std::array<double, 4>;

struct RootState {
  Rgb defaultControlBackground{0.94, 0.94, 0.94};
  std::optional<Handle> currentFigure;
};

struct FigureState {
  std::optional<int64_t> number;  // numbered figures only; their handle is the number
  std::string name;
  Rgb colour{0.94, 0.94, 0.94};
  Box position{120, 120, 640, 480};
  // "Position" was written: the window goes there. Otherwise the front end finds a new window a
  // place of its own (only the size above counts).
  bool positionGiven = false;
  std::string units = "pixels";
  bool resizable = true;       // "Resize" off: the window keeps its size and cannot be maximized
  std::vector<Rgb> colourMap;  // used by images and surfaces of the figure
  std::string colourMapName = "default";  // "default", "jet" or "custom"
  bool zoom = false;                      // interactive zoom turned on
  std::optional<Handle> currentAxes;
};

struct Tile {
  int rows = 1, cols = 1, index = 1;  // index counted along the rows, from 1
  bool operator==(const Tile&) const = default;
};

struct AxisState {
  Range limits;  // the manual limits; the shown range is axisLimits() (model.h)
  LimitMode mode = LimitMode::Auto;
  Scale scale = Scale::Linear;
  std::string label;
};

struct View {
  double azimuth = 0, elevation = 90;  // degrees; (0, 90) looks straight down: a 2-D plot
  bool operator==(const View&) const = default;
};

struct AxesState {
  std::optional<Tile> tile;  // axes made by tile() or by a plot; layout axes have none
  Box position{0.1, 0.1, 0.8, 0.8};
  std::string units = "normalized";
  AxisState x, y, z;
  std::string title;
  std::vector<std::string> legend;  // one text per curve, in drawing order
  double fontSize = 10;
  bool hold = false;  // curve hold: later plots add instead of replacing
  YDirection yDirection = YDirection::Normal;
  View view;
  Range colourLimits;  // manual colour limits; the range in use is colourRange() (model.h)
  LimitMode colourMode = LimitMode::Auto;
};

struct LineState {
  rt::NumArray x;  // empty: the curve is drawn against element numbers 1, 2, ...
  rt::NumArray y;  // shared with the caller's value, never copied
  int64_t count = 0;
  std::string spec;  // the line spec as given
  Rgb colour;
  LineStyle style = LineStyle::Solid;
  char marker = 0;               // 0: none
  bool automaticColour = false;  // no colour given: taken from the default sequence
  double width = 0.5;
  // Finite data ranges, for automatic limits (absent when no point is finite), and the smallest
  // positive values, for logarithmic axes.
  std::optional<Range> xRange, yRange;
  std::optional<double> smallestPositiveX, smallestPositiveY;

  double xAt(int64_t i) const;  // 0-based; i + 1 for a curve drawn against element numbers
  double yAt(int64_t i) const { return y.real()[static_cast<size_t>(i)]; }
};

// Memory that is not zeroed when a vector grows into it (its elements are left uninitialised):
// for storage whose every element is written at once, by several threads, since fresh memory
// costs the most when it is first touched. For the same reason a large block is asked onto huge
// pages before it is touched.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    T* block = std::allocator<T>::allocate(n);
    if (n * sizeof(T) >= rt::kHugePageAdviceBytes) rt::adviseHugePages(block, n * sizeof(T));
    return block;
  }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// The cells of a matrix that a display grid covers: rows rowFrom .. rowFrom + rowCount - 1 and
// columns colFrom .. colFrom + colCount - 1 (from 0).
struct GridWindow {
  int64_t rowFrom = 0, rowCount = 0, colFrom = 0, colCount = 0;
  bool operator==(const GridWindow&) const = default;
};

// What the front end draws of an image or a surface: the whole data when it is small, otherwise a
// max-pooled copy of the part the axes show. A cell holds the largest value of its block,
// ignoring NaN: minus infinity only where the whole block is minus infinity, NaN only where the
// whole block is NaN.
struct DisplayGrid {
  int64_t rows = 0, cols = 0;
  std::vector<double, UninitialisedAllocator<double>> values;  // column-major, rows x cols
  std::vector<double> x;               // x of each display column (the centre of its block)
  std::vector<double> y;               // y of each display row
  int64_t rowFrom = 0, colFrom = 0;    // first source row and column covered (0-based)
  int64_t rowCount = 0, colCount = 0;  // source rows and columns covered
  int64_t rowBlock = 1, colBlock = 1;  // source rows and columns pooled into one cell

  GridWindow window() const { return {rowFrom, rowCount, colFrom, colCount}; }
};

// A large matrix reduced to display grids while it was computed, so that it is never held whole:
// one grid for each window of it that its figures can show (a spectrogram's band of rows, and
// the whole image that its figure shows before the band is set). Each grid's cells are what
// pooling the full matrix over its window gives. Whoever makes it gathers the range of the finite
// elements of the whole matrix on the way, so that no reader needs the full data. The grids get
// their centres (x, y) when the matrix is first drawn.
struct ReducedImage {
  int64_t rows = 0, cols = 0;  // the whole matrix
  std::optional<Range> finiteRange;
  std::vector<std::shared_ptr<DisplayGrid>> grids;
};

// The data of an image with scaled colours or of a mesh surface.
struct GridData {
  int64_t rows = 0, cols = 0;        // the full size as drawn
  std::vector<double> x, y;          // x of each column, y of each row (full length)
  std::optional<Range> finiteRange;  // smallest and largest finite value of the full data
  // The full data, or the grids of a reduced matrix, held (shared, not copied) only until the
  // drawing settles (graphics.h); after that only `display` remains.
  std::variant<std::monostate, rt::NumArray, std::shared_ptr<const ReducedImage>> pending;
  bool holdsFullData() const { return !std::holds_alternative<std::monostate>(pending); }
  // Shared between drawings of one reduced matrix over the same cells (a spectrogram's image and
  // its mesh).
  std::shared_ptr<const DisplayGrid> display = std::make_shared<const DisplayGrid>();
  // The shown x and y ranges `display` was made for (while the full data is held, a change of
  // them makes it anew).
  std::optional<std::pair<Range, Range>> displayMadeFor;
};

struct ImageState {
  bool picture = false;       // a true-colour picture, drawn as it is
  rt::NumArray pictureValue;  // the opaque picture, passed through unchanged
  GridData grid;              // scaled images only
};

struct SurfaceState {
  GridData grid;  // heights
};

struct ControlState {
  ControlStyle style = ControlStyle::Edit;
  rt::NumArray string = rt::NumArray::text("");  // text, or a row of texts (popup items)
  double value = 0;                              // popup item (from 1), check box 0 or 1
  rt::NumArray callback;  // the text naming the handler (or a function value); empty: none
  Rgb background{0.94, 0.94, 0.94};
  Rgb foreground{0, 0, 0};
  Box position{10, 10, 80, 22};
  std::string units = "pixels";
  bool enabled = true;
  double fontSize = 10;
  std::string alignment = "center";  // "left", "center" or "right"
};

struct DialogState {
  DialogKind kind = DialogKind::Help;
  std::string title;
  std::string message;  // lines separated by '\n'
  std::string mode;     // "modal", "non-modal" or "replace" (error dialogs); "non-modal" otherwise
};

using ObjectState = std::variant<RootState, FigureState, AxesState, LineState, ImageState,
                                 SurfaceState, ControlState, DialogState>;

struct Object {
  Handle handle = 0;
  ObjectKind kind = ObjectKind::Root;
  Handle parent = 0;
  std::vector<Handle> children;  // in creation order
  std::string tag;
  bool visible = true;
  // Named values that other layers keep on an object (the window framework's records and marks).
  std::map<std::string, rt::NumArray, std::less<>> applicationData;
  ObjectState state;

  template <typename State>
  const State& as() const {
    return std::get<State>(state);
  }
};

// Read access. findObject gives nullptr for a handle that names no object.
const Object* findObject(Handle handle);
bool isHandle(Handle handle);
const Object& rootObject();
// The window (figure or dialog) that holds an object (the object itself for a window).
std::optional<Handle> windowOf(Handle handle);
// All objects below `handle`, depth first in creation order.
std::vector<Handle> descendants(Handle handle);

// The ranges an axes shows: the manual limits, or limits that fit its data (finite values only;
// positive values only on a logarithmic axis).
Range axisLimits(Handle axes, Axis axis);
// The colour range in use: the manual colour limits, or the automatic range of the axes' images
// and surfaces (their finite values). Equal ends are widened by 0.5 either way.
Range colourRange(Handle axes);
// The display grid of an image or surface, made from the full data (while it is still held) for
// the band the axes show now. Read it when repainting, not from inside a notification: an image
// is drawn before the band it will show is set, and pooling all of a large image costs time.
const DisplayGrid& displayGrid(Handle imageOrSurface);

// Change notifications.
enum class ChangeKind { Created, Changed, Deleted };
struct Change {
  ChangeKind kind = ChangeKind::Changed;
  Handle handle = 0;
  Handle parent = 0;
  ObjectKind objectKind = ObjectKind::Root;
  // What changed: the canonical property name ("XLim", "Visible", "Title", ...), or "Data",
  // "Cleared" (an axes emptied by a plot), "Colormap", "Zoom".
  std::string aspect;
};
using Observer = std::function<void(const Change&)>;
int subscribe(Observer observer);  // returns an id for unsubscribe
void unsubscribe(int id);

}  // namespace gfx
