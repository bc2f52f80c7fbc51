// Colour names and letters, and the default colour sequence of curves.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/graphics/model.h"

namespace gfx::detail {

// "red", "green", "blue", "cyan", "magenta", "yellow", "black", "white" (any letter case).
std::optional<Rgb> colourFromName(std::string_view name);
// r g b c m y k w (either case).
std::optional<Rgb> colourFromLetter(char letter);
// The colours given to curves drawn without one, in turn.
const std::vector<Rgb>& defaultCurveColours();

}  // namespace gfx::detail
