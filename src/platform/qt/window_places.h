// Where a new window goes when the program gave it no place.
//
// Figure windows cascade down and to the right, each one step from the one before, inside the
// screen's available area, starting beside the main window when there is room. A window never
// covers the title bar of a window already on screen (nor the panel, while there is room beside
// or below it): when a diagonal reaches the edge of the area, the next one starts at the first
// free place, from the top: beside the panel below the title bars already there, or below the
// panel. When no whole window fits anywhere, one cut in height (to half its height at most)
// may; only when that fails too do windows cover the panel, and then each other's title bars.
//
// Dialogs go over the window they belong to (or the middle of the screen), a step down and
// right of any dialog whose title bar they would cover, inside the available area.
//
// Plain rectangle arithmetic on the windows' inner areas (without their frames), tested on its own.
#pragma once

#include <QMargins>
#include <QRect>
#include <optional>
#include <vector>

namespace qtfront {

// One step of the cascade: about the height of a title bar, so each window's title stays in view.
inline constexpr int kCascadeStep = 32;

// The strip along the top of a window (inner area `window`) that later windows leave in view:
// its title bar and the first pixels below it, one step tall, as wide as its frame.
QRect titleBand(const QRect& window, const QMargins& frame);

struct CascadeRoom {
  QRect available;             // the screen's area for windows (frames included)
  QMargins frame;              // a window frame's thickness on each side
  std::optional<QRect> panel;  // the main window's inner area, when it is on screen
  std::vector<QRect> windows;  // inner areas of the figure windows on screen now
  // Where the last window was placed so, and the first window of its diagonal (top-left
  // corners); none when the cascade starts afresh.
  std::optional<QPoint> last, diagonalStart;
};

struct CascadePlace {
  QRect place;           // the new window's inner area
  QPoint diagonalStart;  // the first window of the diagonal it belongs to
};

// The place of a new window of `size` (cut to fit the room), as described above.
CascadePlace cascadePlace(const CascadeRoom& room, QSize size);

struct DialogRoom {
  QRect available;             // the screen's area for windows (frames included)
  QMargins frame;              // a window frame's thickness on each side
  std::optional<QRect> owner;  // inner area of the window the dialog belongs to
  std::vector<QRect> dialogs;  // inner areas of the dialogs on screen now
};

// The top-left corner of a new dialog of `size`.
QPoint dialogPlace(const DialogRoom& room, QSize size);

}  // namespace qtfront
