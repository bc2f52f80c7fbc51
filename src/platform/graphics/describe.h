// What tests read of the graphics model: a JSON description and the order figures were selected.
#pragma once

#include <string>
#include <vector>

namespace gfx {

// JSON: {"currentFigure": handle or null,
//        "windows": [each window in creation order: handle, number (null when unnumbered), kind
//          ("figure", "window" for a layout window), visible, name, colourMap, zoom,
//          "axes": [handle, tile [rows, cols, index] or null, visible, title, xLabel, yLabel,
//            legend [texts], xLim/yLim/zLim [from, to] (the shown ranges), xLimMode/yLimMode/
//            zLimMode ("auto", "manual"), xScale/yScale ("linear", "log"), fontSize, hold,
//            yDirection ("normal", "reverse"), view [azimuth, elevation], cLim, cLimMode,
//            "lines": [handle, points, spec, colour [r, g, b], style ("-", "--", ":", "-.",
//              "none"), width, xFirst, xLast, yMin, yMax (finite values; null when none)],
//            "images": [handle, picture, rows, cols, xFirst, xLast, yFirst, yLast, colourRange
//              [low, high] (null when no finite value), displayRows, displayCols],
//            "surfaces": [as images, without picture]],
//          "controls": [handle, style, tag, string (a text or a list of texts), value, visible,
//            background [r, g, b], callback]],
//        "dialogs": [handle, kind ("error", "help", "warning"), title, message, mode]}
// Numbers that are not finite appear as null.
std::string describeModel();

// Figure numbers (handles, for unnumbered windows) in the order they were made current by
// selectFigure or by a drawing call that had to create a figure.
std::vector<double> selectionLog();
void clearSelectionLog();

}  // namespace gfx
