// Where a new figure window goes when the program gave it no place: the windows of a run cascade
// down and to the right, each one step from the one before, inside the screen's available area,
// starting beside the main window when there is room, so that neither the panel nor an earlier
// figure is covered whole. When a diagonal reaches the edge of the area, the next one begins one
// step to the right of where that one began.
//
// Plain rectangle arithmetic on the windows' inner areas (without their frames), tested on its own.
#pragma once

#include <QMargins>
#include <QRect>
#include <optional>

namespace qtfront {

// One step of the cascade: about the height of a title bar, so each window's title stays in view.
inline constexpr int kCascadeStep = 32;

struct CascadeRoom {
  QRect available;             // the screen's area for windows (frames included)
  QMargins frame;              // a window frame's thickness on each side
  std::optional<QRect> panel;  // the main window's inner area, when it is on screen
  // Where the last window was placed so, and the first window of its diagonal (top-left
  // corners); none when the cascade starts afresh.
  std::optional<QPoint> last, diagonalStart;
};

struct CascadePlace {
  QRect place;           // the new window's inner area
  QPoint diagonalStart;  // the first window of the diagonal it belongs to
};

// The place of a new window of `size` (cut to fit the room): one step right and down from the
// last one; when that leaves the room, a new diagonal one step right of the last one's start;
// when that leaves it too, the start: right of the panel when the window fits there, else the
// room's top-left corner.
CascadePlace cascadePlace(const CascadeRoom& room, QSize size);

}  // namespace qtfront
