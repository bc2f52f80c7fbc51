// Colours of the model in Qt's terms.
#pragma once

#include <QColor>
#include <vector>

#include "platform/graphics/model.h"

namespace qtfront {

QColor toQColor(const gfx::Rgb& rgb);

// The colour of `value` in `map` over `range`: the map's n colours split the range into n equal
// parts; values below take the first colour, values above (and infinities) the last or first.
QColor mapColour(const std::vector<gfx::Rgb>& map, gfx::Range range, double value);

}  // namespace qtfront
