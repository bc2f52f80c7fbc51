// The geometry of a 3-D mesh view: an orthographic projection from azimuth and elevation, and
// tick values for its three axes. No Qt here.
//
// Azimuth turns the view about the z axis, counted from the negative y axis towards the positive
// x axis; elevation lifts the eye above the x-y plane. (0, 90) looks straight down with x to the
// right and y upward, the way a 2-D plot shows them.
#pragma once

#include <vector>

namespace qtfront {

struct ScreenPoint {
  double x = 0, y = 0;  // y grows upward
  double depth = 0;     // larger: nearer the eye
};

class ViewProjection {
 public:
  ViewProjection(double azimuthDegrees, double elevationDegrees);
  ScreenPoint operator()(double x, double y, double z) const;

 private:
  double across_[3], up_[3], towardsEye_[3];
};

// Evenly spaced round values (1, 2 or 5 times a power of ten apart) from `low` to `high`, about
// `target` of them.
std::vector<double> niceTicks(double low, double high, int target);

}  // namespace qtfront
