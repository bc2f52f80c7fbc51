// The graphics run-time: operations by role on the headless graphics model (model.h).
//
// Results and the console: every operation here returns what it makes (a handle) or nothing, and
// prints nothing. A caller displays a result only when its statement asks for one, so drawing
// statements that ask for nothing echo nothing, and the dialogs give their handles only to a
// caller that keeps them: no "ans" follows a figure, plot, dialog or property write. The window
// framework's store of its record is the exception the panel relies on: it gives back an empty
// value, which the panel echoes as an empty "ans".
//
// Errors: a handle that names no object, an unknown property name or a value a property cannot
// take is refused with an rt::Error of kind ErrorKind::Graphics whose message says what was
// wrong. Property names match without regard to letter case ("Value" and "value").
//
// Memory: images and surfaces keep their full data (or all the grids of a reduced matrix) only
// until the drawing settles (when the current axes changes, another image or surface is drawn,
// the key-press wait begins, or settleDrawing() is called); then a display copy of the part the
// axes show remains (model.h, DisplayGrid). Until then the caller's value is shared, not copied:
// a caller that writes into that value in place pays for a copy of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/model.h"
#include "platform/runtime/num_array.h"

namespace gfx {

using PropertyList = std::vector<std::pair<std::string, rt::NumArray>>;

// --- Figures, tiles, axes ---------------------------------------------------------------------

// Makes figure `number` current, creating it when no figure has that number; a numbered
// figure's handle is its number. The handle of an open unnumbered window selects that window.
// Calls the pump-while-blocking hook first (rt::pump), so windows repaint between figures.
Handle selectFigure(double number);
// The current figure; figure 1 (the lowest free number) is created when there is none.
Handle currentFigure();
// Makes tile `index` of a rows-by-cols grid of the current figure the current axes, creating it
// when missing (tiles are counted along the rows). A new tile removes the figure's tiles that it
// overlaps.
Handle tile(int rows, int cols, int index);
// The current figure's current axes; one filling the figure is made when it has none.
Handle currentAxes();
// Curve hold of the current axes: on, later plots add to it; off, the next plot replaces.
void holdCurves(bool on);

// --- Line plots ---------------------------------------------------------------------------------
// Each draws into the current axes; with curve hold off it first clears the axes (curves, images,
// legend, limit modes back to automatic, linear scales, 2-D view; title, labels and font size
// stay). Line specs: a colour letter (r g b c m y k w, either case) or colour name
// ("red", "green", ...), a style ("-", "--", ":", "-."), a marker (. o x + * s d v ^ < > p h), in
// any order; without a colour the axes' default colour sequence applies.

// y against its element numbers 1, 2, ...
Handle linePlot(const rt::NumArray& y, std::string_view spec = "");
Handle linePlot(const rt::NumArray& x, const rt::NumArray& y, std::string_view spec = "");
// As linePlot, and leaves the axes' x scale logarithmic.
Handle linePlotLogX(const rt::NumArray& x, const rt::NumArray& y, std::string_view spec = "");

struct CurveGroup {
  rt::NumArray x;  // empty: against element numbers
  rt::NumArray y;
  std::string spec;
};
// Several curves in one call (one clearing at most); their handles in order.
std::vector<Handle> linePlot(const std::vector<CurveGroup>& groups);

// --- Axes ---------------------------------------------------------------------------------------

// [x from, x to, y from, y to] or with [z from, z to] added. A pair that cannot be shown (an end
// that is not finite, or from >= to) leaves that axis automatic rather than failing the drawing.
void setAxisLimits(const std::vector<double>& limits);
void setAxisLimits(const rt::NumArray& limits);
void title(const rt::NumArray& text);  // a text, a row of texts (lines) or the empty value
void title(std::string_view text);
void xLabel(const rt::NumArray& text);
void xLabel(std::string_view text);
void yLabel(const rt::NumArray& text);
void yLabel(std::string_view text);
// One text per curve of the current axes, in drawing order.
void legend(const std::vector<rt::NumArray>& texts);
void axisDirectionXY();                       // y grows upward: row 1 of an image at the bottom
void view(double azimuth, double elevation);  // degrees
// Colour limits of the current axes. Equal ends are taken as they are; ends that are not finite
// or in the wrong order leave the colour range automatic.
void colourLimits(double low, double high);

// --- Images and surfaces ------------------------------------------------------------------------

// `values` (rows x cols, real) drawn with colours scaled over its automatic range (the finite
// values of the full data), x giving the columns and y the rows (one value each, two values
// first and last, or empty for 1, 2, ...). With curve hold off the axes are cleared first and
// shown the image way (y growing downward). The full data is not copied (see Memory above).
Handle imageScaled(const rt::NumArray& x, const rt::NumArray& y, const rt::NumArray& values);
// The same for a matrix reduced to display grids as it was computed (a spectrogram's levels),
// shared as it is. Its grids get their centres from x and y here.
Handle imageScaled(const rt::NumArray& x, const rt::NumArray& y,
                   std::shared_ptr<ReducedImage> values);
// The rows (the first, from 0, and their count) that the figure of an image of rows x cols with
// y = 1, 2, ..., rows can draw while its axes show the rows `shownY`: all of them when the image
// is small enough to be kept whole, otherwise those in shownY and one either side. With every
// column, these are the window of the display the figure keeps.
std::pair<int64_t, int64_t> imageRowsDrawn(int64_t rows, int64_t cols, Range shownY);
// The layout of the display grid the model makes of `window` of a matrix, for the makers of a
// ReducedImage (model.h): blocks of rows and columns pooled into at most 2048 x 2048 cells, one
// cell per element for a window that fits; rows x cols cells that the maker allocates and fills,
// its centres placed when the matrix is drawn. Touches no model state.
DisplayGrid displayLayout(GridWindow window);
// A true-colour picture (the opaque value of the picture reader), passed through unchanged.
Handle imagePicture(const rt::NumArray& picture);
// A wire-frame surface: heights z (rows x cols) over x (columns) and y (rows); clears like
// imageScaled and sets the default 3-D view (azimuth -40, elevation 30).
Handle meshSurface(const rt::NumArray& x, const rt::NumArray& y, const rt::NumArray& z);
Handle meshSurface(const rt::NumArray& x, const rt::NumArray& y, std::shared_ptr<ReducedImage> z);
void colourMapJet();  // the current figure's colour map: jet at its default length (256)
void zoomOn();        // interactive zoom in the current figure
// Lets go of the full data of images and surfaces, keeping their display copies.
void settleDrawing();

// Default length of a colour map, and the jet map (dark blue, blue, cyan, yellow, red, dark red).
inline constexpr int kColourMapLength = 256;
std::vector<Rgb> jetColourMap(int length = kColourMapLength);

// --- Properties -----------------------------------------------------------------------------

void setProperty(Handle object, std::string_view name, const rt::NumArray& value);
void setProperty(Handle object, std::string_view name, std::string_view text);
void setProperty(Handle object, std::string_view name, double number);
// Applied in order; when one is refused the ones before it stay applied.
void setProperties(Handle object, const PropertyList& properties);
rt::NumArray getProperty(Handle object, std::string_view name);
// The canonical names an object takes (for messages and the front end).
std::vector<std::string> propertyNames(Handle object);

// A generic slot for other layers (the window framework's records and marks) on any object.
void setApplicationData(Handle object, std::string_view key, rt::NumArray value);
// The stored value, or the empty value when there is none.
rt::NumArray applicationData(Handle object, std::string_view key);
bool hasApplicationData(Handle object, std::string_view key);

// --- Windows from a layout, controls --------------------------------------------------------

// An unnumbered window (the main window of a layout), made current. Its handle lies between 0
// and 1. Properties are those of a figure ("Visible", "Name", "Color", "Position", "Units", ...).
Handle createWindow(const PropertyList& properties = {});
// A control in a window: style "edit", "popup", "checkbox", "pushbutton", "text" or "frame".
Handle createControl(Handle window, std::string_view style, const PropertyList& properties = {});
// An axes placed in a window by "Position"; it becomes the window's current axes.
Handle createAxes(Handle window, const PropertyList& properties = {});

// The front end reports a user's action on a control (after writing its "Value" or "String")
// here; the model hands the control's handle to the hook the window framework installed.
// Nothing happens for a handle that is gone or when no hook is installed.
void activateControl(Handle control);
void setControlActivatedHook(std::function<void(Handle)> hook);

// --- Closing ----------------------------------------------------------------------------------

// Closes a window (figure, layout window or dialog) with everything in it. A handle that no
// longer names an object is ignored: the engine closes its dialogs even when the user already
// has. The handle of an object that is not a window is refused.
void closeWindow(Handle window);
// Deletes any object but the root, with everything below it (a handle that is gone: nothing).
void deleteObject(Handle object);

// --- Dialogs ----------------------------------------------------------------------------------

// An error dialog; returns at once. mode: "modal", "non-modal" or "replace" (replace: an open
// error dialog of the same title is replaced). message: a text or a row of texts (lines).
Handle errorDialog(const rt::NumArray& message, const rt::NumArray& title,
                   const rt::NumArray& mode);
Handle errorDialog(std::string_view message, std::string_view title, std::string_view mode);
// A help dialog; replaces an open help dialog of the same title and returns at once.
Handle helpDialog(const rt::NumArray& message, const rt::NumArray& title);
Handle helpDialog(std::string_view message, std::string_view title);
// A warning dialog: non-modal, replaces an open warning dialog of the same title and returns at
// once.
Handle warningDialog(std::string_view message, std::string_view title);

// --- Key-press wait ---------------------------------------------------------------------------

// Waits for a key press through the hook the front end installed. Headless (no hook) it takes
// one key from the queue that tests fill and returns at once when the queue is empty, so
// nothing headless can hang. Settles the drawing first.
void waitForKeyPress();
void setKeyPressWaitHook(std::function<void()> hook);
void queueKeyPress(int key);
std::size_t queuedKeyPresses();

// --- Tests --------------------------------------------------------------------------------------

// Closes every window (observers are told), clears the selection log and the key queue, and
// starts handles afresh. Installed hooks and observers stay.
void resetModel();

}  // namespace gfx
