#include "utilities/climits1.h"

#include <cmath>
#include <limits>

#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"

namespace utilities {
namespace {

void climits1Body(rt::Invocation& call) {
  call.results[0] = climits1(call.input(0), call.input(1));
}

// The smallest of the elements, each marker counted as 0, ignoring NaN.
double smallestWithMarkersAsZero(std::span<const double> values, double marker) {
  double smallest = std::numeric_limits<double>::infinity();
  bool anyNumber = false;
  for (double v : values) {
    const double t = v == marker ? 0.0 : v;
    smallest = t < smallest ? t : smallest;  // a NaN never wins
    anyNumber = anyNumber || t == t;
  }
  return anyNumber ? smallest : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

rt::NumArray climits1(const rt::NumArray& input1, const rt::NumArray& find1) {
  rt::Frame frame("climits1", "climits1");
  frame.at(5);
  const int64_t rows = input1.rows(), cols = input1.cols();
  // temp(rows, cols) = 0 addresses element 0 of an image without rows or columns.
  if (rows == 0 || cols == 0) rt::throwIndex2(rows, cols, 0, 0);
  frame.at(13);
  const double marker = find1.toDouble();
  // The image is scanned in place (temp is never built): it may be as large as memory allows.
  double smallest;
  if (input1.isReal()) {
    smallest = smallestWithMarkersAsZero(input1.real(), marker);
  } else {
    smallest = smallestWithMarkersAsZero(input1.realData(), marker);
  }
  frame.at(14);
  const double temp2 = std::round(smallest);
  frame.at(15);
  return rt::NumArray::row({temp2, 0.0});
}

const rt::Declaration climits1Declaration{"climits1",          "climits1",  2,           1, 3,
                                          {"input1", "find1"}, {"climits"}, climits1Body};

}  // namespace utilities
