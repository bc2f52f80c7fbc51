/*
 * Converts model colours to QColor, clamping each channel to 0..1, and picks the entry of a colour
 * map for a value.
 */
#include "platform/qt/qt_colours.h"

#include <algorithm>
#include <cmath>

namespace qtfront {

QColor toQColor(const gfx::Rgb& rgb) {
  return QColor::fromRgbF(static_cast<float>(std::clamp(rgb.r, 0.0, 1.0)),
                          static_cast<float>(std::clamp(rgb.g, 0.0, 1.0)),
                          static_cast<float>(std::clamp(rgb.b, 0.0, 1.0)));
}

QColor mapColour(const std::vector<gfx::Rgb>& map, gfx::Range range, double value) {
  if (map.empty()) return Qt::black;
  const auto n = static_cast<double>(map.size());
  // With four colours over 0..1, value 0.6 gives position 2.4 and index 2, while value 1.0 gives
  // 4, clamped to index 3.
  double position = (value - range.low) / (range.high - range.low) * n;
  // A NaN position, from a NaN value or a 0/0 range, takes the first colour.
  if (std::isnan(position)) position = 0;
  const auto index = static_cast<size_t>(std::clamp(std::floor(position), 0.0, n - 1));
  return toQColor(map[index]);
}

}  // namespace qtfront
