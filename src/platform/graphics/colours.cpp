#include "platform/graphics/colours.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "platform/graphics/graphics.h"

namespace gfx {
namespace detail {
namespace {

struct NamedColour {
  std::string_view name;
  char letter;
  Rgb colour;
};

constexpr std::array<NamedColour, 8> kNamedColours{{
    {"red", 'r', {1, 0, 0}},
    {"green", 'g', {0, 1, 0}},
    {"blue", 'b', {0, 0, 1}},
    {"cyan", 'c', {0, 1, 1}},
    {"magenta", 'm', {1, 0, 1}},
    {"yellow", 'y', {1, 1, 0}},
    {"black", 'k', {0, 0, 0}},
    {"white", 'w', {1, 1, 1}},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
           return std::tolower(static_cast<unsigned char>(p)) ==
                  std::tolower(static_cast<unsigned char>(q));
         });
}

}  // namespace

std::optional<Rgb> colourFromName(std::string_view name) {
  for (const auto& named : kNamedColours) {
    if (equalsIgnoringCase(named.name, name)) return named.colour;
  }
  return std::nullopt;
}

std::optional<Rgb> colourFromLetter(char letter) {
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (const auto& named : kNamedColours) {
    if (named.letter == lower) return named.colour;
  }
  return std::nullopt;
}

const std::vector<Rgb>& defaultCurveColours() {
  static const std::vector<Rgb> colours{
      {0.12, 0.40, 0.75},  // blue
      {0.90, 0.45, 0.10},  // orange
      {0.20, 0.60, 0.25},  // green
      {0.60, 0.25, 0.65},  // purple
      {0.55, 0.35, 0.20},  // brown
      {0.15, 0.65, 0.75},  // teal
      {0.80, 0.20, 0.35},  // crimson
  };
  return colours;
}

}  // namespace detail

std::vector<Rgb> jetColourMap(int length) {
  // Each channel is a ramp up, a plateau and a ramp down, the three offset by a quarter:
  // blue peaks at 1/4, green at 1/2, red at 3/4, so the map runs dark blue to dark red.
  auto channel = [](double t, double centre) {
    return std::clamp(1.5 - std::fabs(4.0 * t - centre), 0.0, 1.0);
  };
  std::vector<Rgb> map(static_cast<size_t>(std::max(length, 0)));
  for (int i = 0; i < length; ++i) {
    const double t = length == 1 ? 0.5 : static_cast<double>(i) / (length - 1);
    map[static_cast<size_t>(i)] = Rgb{channel(t, 3), channel(t, 2), channel(t, 1)};
  }
  return map;
}

}  // namespace gfx
