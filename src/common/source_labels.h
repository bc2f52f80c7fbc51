// The six texts that name the source signal, shared by the control panel and the engine. The
// engine compares them for exact equality (letter case and blanks count).
#pragma once

#include <array>
#include <string_view>

namespace common {

inline constexpr std::string_view kPinkNoiseBursts = "Pink noise bursts";
inline constexpr std::string_view kUserWaveFile = "User wave file";
inline constexpr std::string_view kDrumSolo = "Drum solo";
inline constexpr std::string_view kBassSolo = "Bass solo";
inline constexpr std::string_view kHaldorOne = "Haldor - One";
inline constexpr std::string_view kOskarVennel = "Oskar Vennel";

// In the order of the source popup's items.
inline constexpr std::array<std::string_view, 6> kSourceLabels = {
    kPinkNoiseBursts, kUserWaveFile, kDrumSolo, kBassSolo, kHaldorOne, kOskarVennel};

}  // namespace common
