/*
 * Builds an orthographic projection from an azimuth and an elevation as three unit row vectors,
 * and picks round tick values for an axis range. Both are plain arithmetic with no Qt types and no
 * shared state.
 */
#include "platform/qt/mesh_geometry.h"

#include <cmath>
#include <numbers>

namespace qtfront {

// At (0, 90) the rows come out as across (1, 0, 0), up (0, 1, 0) and towardsEye (0, 0, 1), so x
// runs right, y runs up and z points at the viewer.
ViewProjection::ViewProjection(double azimuthDegrees, double elevationDegrees) {
  const double az = azimuthDegrees * std::numbers::pi / 180;
  const double el = elevationDegrees * std::numbers::pi / 180;
  const double sa = std::sin(az), ca = std::cos(az), se = std::sin(el), ce = std::cos(el);
  across_[0] = ca, across_[1] = sa, across_[2] = 0;
  up_[0] = -se * sa, up_[1] = se * ca, up_[2] = ce;
  towardsEye_[0] = ce * sa, towardsEye_[1] = -ce * ca, towardsEye_[2] = se;
}

// Each screen coordinate is a dot product with one row vector, so depth is the distance along the
// direction towards the eye.
ScreenPoint ViewProjection::operator()(double x, double y, double z) const {
  return {across_[0] * x + across_[1] * y + across_[2] * z, up_[0] * x + up_[1] * y + up_[2] * z,
          towardsEye_[0] * x + towardsEye_[1] * y + towardsEye_[2] * z};
}

// For example, 0 to 10 with target 5 gives rough 2 and power 1. Factor 2 gives exactly 5 steps, so
// the step is 2 and the ticks are 0, 2, 4, 6, 8 and 10.
std::vector<double> niceTicks(double low, double high, int target) {
  std::vector<double> ticks;
  if (!(std::isfinite(low) && std::isfinite(high) && low < high) || target < 1) return ticks;
  // The step among 1, 2 and 5 times a power of ten that gives the count nearest the target.
  const double rough = (high - low) / target;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power, best = INFINITY;
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    const double count = (high - low) / (factor * power);
    if (std::fabs(count - target) < best) best = std::fabs(count - target), step = factor * power;
  }
  // Whole multiples of the step, so a tick at 0 is exactly 0.
  for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; ++k) {
    // ceil of a tiny negative number is -0, so this test gives a plain 0 instead of a negative
    // zero.
    ticks.push_back(k * step == 0 ? 0.0 : k * step);
  }
  return ticks;
}

}  // namespace qtfront
