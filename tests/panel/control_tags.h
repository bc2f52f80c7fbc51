// The 44 control tags of the main window in local-table order, with the header lines of their
// creation and event handlers (the lines their count-check messages name).
#pragma once

#include <array>
#include <string>

namespace panel_test {

// Each row pairs a control's tag with the two handler header lines that a failing count check
// cites for that control.
struct ControlTag {
  std::string tag;
  // In every row createLine is smaller than eventLine, and each eventLine is smaller than the next
  // row's createLine, so the rows list handler headers in rising order without overlap.
  int createLine, eventLine;
};

inline const std::array<ControlTag, 44> kControlTags{{
    {"frame3", 118, 125},       {"text8", 132, 139},
    {"f01", 146, 161},          {"text9", 171, 178},
    {"text10", 185, 192},       {"q1", 199, 214},
    {"peak_dip1", 224, 239},    {"thresh1", 249, 264},
    {"q2", 285, 300},           {"text11", 324, 331},
    {"text12", 338, 345},       {"text13", 352, 359},
    {"f02", 366, 381},          {"peak_dip2", 392, 407},
    {"thresh2", 417, 432},      {"frame4", 442, 449},
    {"text19", 456, 463},       {"text20", 470, 477},
    {"text21", 484, 491},       {"spectmin", 498, 513},
    {"spectmax", 523, 538},     {"source1", 549, 559},
    {"user_input", 607, 617},   {"lenburst", 631, 640},
    {"lenbursttext", 652, 659}, {"play1", 669, 676},
    {"gain1", 694, 704},        {"playbackgaintxt", 713, 720},
    {"save1", 727, 734},        {"pathout", 747, 756},
    {"frame5", 766, 773},       {"text22", 780, 787},
    {"text23", 794, 801},       {"text24", 808, 815},
    {"verbosity", 822, 837},    {"text25", 856, 863},
    {"plotspect", 870, 877},    {"linlog", 886, 901},
    {"text26", 919, 926},       {"Fs", 933, 948},
    {"text27", 980, 987},       {"text28", 994, 1001},
    {"text29", 1008, 1015},     {"run1", 1023, 1030},
}};

}  // namespace panel_test
