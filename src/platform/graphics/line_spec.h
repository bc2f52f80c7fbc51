// Line specs: "r", "R", "b:", "m:", "green", "red--", "k-.", "o", ...
#pragma once

#include <optional>
#include <string_view>

#include "platform/graphics/model.h"

namespace gfx::detail {

struct LineSpec {
  std::optional<Rgb> colour;  // none given: the axes' default colour sequence
  LineStyle style = LineStyle::Solid;
  char marker = 0;  // 0: none
};

// A colour name or letter, a style ("-", "--", ":", "-.") and a marker (. o x + * s d v ^ < > p
// h), each at most once, in any order. A marker without a style draws markers only. Anything
// else is refused with a graphics error that quotes the line spec.
LineSpec parseLineSpec(std::string_view spec);

}  // namespace gfx::detail
