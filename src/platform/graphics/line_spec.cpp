/*
 * Parses a line spec from left to right, each step taking a colour name, a style, a colour letter
 * or a marker off the front of what is left. A second colour, style or marker, or any other
 * character, is refused with the whole spec quoted. A marker given with no style turns the line
 * off, leaving markers only.
 */
#include "platform/graphics/line_spec.h"

#include <string>

#include "platform/graphics/colours.h"
#include "platform/graphics/store.h"

namespace gfx::detail {
namespace {

constexpr std::string_view kMarkers = ".ox+*sdv^<>ph";
constexpr std::string_view kColourNames[] = {"magenta", "yellow", "green", "black",
                                             "white",   "blue",   "cyan",  "red"};

[[noreturn]] void refuse(std::string_view spec, std::string_view why) {
  fail("The line spec \"" + std::string(spec) + "\" is not understood: " + std::string(why) + ".");
}

}  // namespace

LineSpec parseLineSpec(std::string_view spec) {
  LineSpec out;
  bool styleGiven = false;
  std::string_view rest = spec;
  while (!rest.empty()) {
    // A colour name first, when one starts here.
    bool matchedName = false;
    // Whole colour names are tried before single letters, so "red" is read as one colour and not
    // as 'r' followed by a refused 'e'.
    for (std::string_view name : kColourNames) {
      if (rest.size() < name.size()) continue;
      if (const auto colour = colourFromName(rest.substr(0, name.size()))) {
        if (out.colour) refuse(spec, "more than one colour");
        out.colour = colour;
        rest.remove_prefix(name.size());
        matchedName = true;
        break;
      }
    }
    if (matchedName) continue;

    const char c = rest.front();
    if (c == '-' || c == ':') {
      if (styleGiven) refuse(spec, "more than one line style");
      styleGiven = true;
      // Two-character styles are checked before '-' alone, so "k-." gives dash-dot and not a solid
      // line followed by a '.' marker.
      if (rest.substr(0, 2) == "--") {
        out.style = LineStyle::Dashed;
        rest.remove_prefix(2);
      } else if (rest.substr(0, 2) == "-.") {
        out.style = LineStyle::DashDot;
        rest.remove_prefix(2);
      } else {
        out.style = c == ':' ? LineStyle::Dotted : LineStyle::Solid;
        rest.remove_prefix(1);
      }
      continue;
    }
    if (const auto colour = colourFromLetter(c)) {
      if (out.colour) refuse(spec, "more than one colour");
      out.colour = colour;
      rest.remove_prefix(1);
      continue;
    }
    if (kMarkers.find(c) != std::string_view::npos) {
      if (out.marker != 0) refuse(spec, "more than one marker");
      out.marker = c;
      rest.remove_prefix(1);
      continue;
    }
    refuse(spec, std::string("'") + c + "' is no colour, line style or marker");
  }
  // For example, "o" draws circles only, while "o-" keeps the solid line.
  if (out.marker != 0 && !styleGiven) out.style = LineStyle::None;
  return out;
}

}  // namespace gfx::detail
