// The background the window system paints a window with before the program has painted it.
//
// Qt makes its X11 windows without a background, so when the server maps a new window it leaves
// the pixels of whatever lay under it (another figure's picture) until the program serves the
// first expose. With the window's own colour as its X background the server fills it at once, and
// again wherever it is exposed. Elsewhere (offscreen, Wayland) there is nothing to do.
#pragma once

#include <QColor>
#include <QWidget>

namespace qtfront {

// Sets the background of the top-level `window`'s native window, when it has one; call it before
// the window is shown (from showEvent) and when its colour changes.
void setNativeBackground(QWidget& window, const QColor& colour);

}  // namespace qtfront
