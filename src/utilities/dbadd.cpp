/*
 * Converts each dB level to an amplitude, adds the amplitudes element by element and returns the
 * sum as a level in dB again.
 */
#include "utilities/dbadd.h"

#include <cmath>

#include "platform/runtime/array_ops.h"
#include "platform/runtime/frame.h"

namespace utilities {
namespace {

rt::NumArray amplitude(const rt::NumArray& level) {
  return rt::map(level / 20.0, [](double v) { return std::pow(10.0, v); });
}

void dbaddBody(rt::Invocation& call) { call.results[0] = dbadd(call.input(0), call.input(1)); }

}  // namespace

rt::NumArray dbadd(const rt::NumArray& in1, const rt::NumArray& in2) {
  rt::Frame frame("dbadd", "dbadd");
  frame.at(4);
  // Two levels of 0 dB give amplitudes 1 and 1, so the result is 20 log10(2), about 6.02 dB.
  return 20.0 * rt::log10(amplitude(in1) + amplitude(in2));
}

const rt::Declaration dbaddDeclaration{"dbadd", "dbadd",        2,       1,
                                       3,       {"in1", "in2"}, {"out"}, dbaddBody};

}  // namespace utilities
