// The marks the window framework keeps on a layout window (as application data; a mark that
// no longer applies holds 0).
#pragma once

#include <string_view>

namespace fw::marks {

// The layout file the window was made from (a text).
inline constexpr std::string_view kLayoutFile = "fw.layoutFile";
// The main function whose callbacks the window's controls run (a text).
inline constexpr std::string_view kMainFunction = "fw.mainFunction";
// The layout's options: a single instance; the window coloured like the system's controls.
inline constexpr std::string_view kSingleInstance = "fw.singleInstance";
inline constexpr std::string_view kUseSystemBackground = "fw.useSystemBackground";
// 1 while the window is being made and its start-up handler runs, then 0.
inline constexpr std::string_view kInitialising = "fw.initialising";
// 1 once a single-instance window has been shown: a later create call reuses it as it is.
inline constexpr std::string_view kOnScreen = "fw.onScreen";

}  // namespace fw::marks
