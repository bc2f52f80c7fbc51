// The control handlers. Most do nothing; thirteen creation handlers give their edit box or popup
// a background colour; the four popups keep their choice in `handles` (and the source popup shows
// and hides the controls that belong to a source); the play and save check boxes show and hide
// their controls. The run handler is in run_handler.cpp.
#include "panel/control_handlers.h"

#include <array>
#include <deque>
#include <string>
#include <utility>

#include "common/source_labels.h"
#include "panel/tavrin2.h"
#include "platform/framework/handles_record.h"
#include "platform/framework/host.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/console.h"
#include "platform/runtime/frame.h"

namespace panel {
namespace {

using rt::NumArray;

// Which body a handler gets: Empty gives emptyHandler, and Background (used only as a creation
// kind) gives backgroundHandler; for any other event kind the body is found by tag in eventBody,
// so Popup, CheckBox and Run are not told apart there.
enum class Kind { Empty, Background, Popup, CheckBox, Run };

// One row per control tag; createLine and eventLine are the header lines from which each handler's
// reported frame lines are offset.
struct TagRow {
  std::string_view tag;
  Kind create;
  Kind event;
  int createLine;  // header lines, named by the count checks
  int eventLine;
};

constexpr Kind E = Kind::Empty, B = Kind::Background, P = Kind::Popup, C = Kind::CheckBox,
               R = Kind::Run;

// The row index is the key for everything else: it picks names 2i and 2i+1 in handlerName, the
// template index of backgroundHandler, and the position of the pair in controlHandlers and so in
// the local table, so inserting a row shifts all later handlers.
constexpr std::array<TagRow, 44> kTags{{
    {"frame3", E, E, 118, 125},       {"text8", E, E, 132, 139},
    {"f01", B, E, 146, 161},          {"text9", E, E, 171, 178},
    {"text10", E, E, 185, 192},       {"q1", B, E, 199, 214},
    {"peak_dip1", B, E, 224, 239},    {"thresh1", B, E, 249, 264},
    {"q2", B, E, 285, 300},           {"text11", E, E, 324, 331},
    {"text12", E, E, 338, 345},       {"text13", E, E, 352, 359},
    {"f02", B, E, 366, 381},          {"peak_dip2", B, E, 392, 407},
    {"thresh2", B, E, 417, 432},      {"frame4", E, E, 442, 449},
    {"text19", E, E, 456, 463},       {"text20", E, E, 470, 477},
    {"text21", E, E, 484, 491},       {"spectmin", B, E, 498, 513},
    {"spectmax", B, E, 523, 538},     {"source1", E, P, 549, 559},
    {"user_input", E, E, 607, 617},   {"lenburst", E, E, 631, 640},
    {"lenbursttext", E, E, 652, 659}, {"play1", E, C, 669, 676},
    {"gain1", E, E, 694, 704},        {"playbackgaintxt", E, E, 713, 720},
    {"save1", E, C, 727, 734},        {"pathout", E, E, 747, 756},
    {"frame5", E, E, 766, 773},       {"text22", E, E, 780, 787},
    {"text23", E, E, 794, 801},       {"text24", E, E, 808, 815},
    {"verbosity", B, P, 822, 837},    {"text25", E, E, 856, 863},
    {"plotspect", E, E, 870, 877},    {"linlog", B, P, 886, 901},
    {"text26", E, E, 919, 926},       {"Fs", B, P, 933, 948},
    {"text27", E, E, 980, 987},       {"text28", E, E, 994, 1001},
    {"text29", E, E, 1008, 1015},     {"run1", E, R, 1023, 1030},
}};

// "tavrin2/<tag>_CreateFcn" and "tavrin2/<tag>_Callback", made once; the declarations and the
// frames refer to them for the whole run.
const std::string& handlerName(size_t tagIndex, bool event) {
  // Built on first use and kept for the whole run, so the returned references never dangle;
  // creation name at 2i, event name at 2i+1, e.g. tag index 2 ("f01") gives names[4]
  // ".../f01_CreateFcn" and names[5] ".../f01_Callback".
  static const std::deque<std::string> names = [] {
    std::deque<std::string> all;
    for (const TagRow& row : kTags) {
      all.push_back(std::string(kModule) + "/" + std::string(row.tag) + "_CreateFcn");
      all.push_back(std::string(kModule) + "/" + std::string(row.tag) + "_Callback");
    }
    return all;
  }();
  return names[2 * tagIndex + (event ? 1 : 0)];
}

gfx::Handle handleOf(const NumArray& value) { return value.toDouble(); }

// "Visible" of every object in a field of `handles` (a row when several share the tag).
void setVisible(const NumArray& handles, std::string_view tag, std::string_view state) {
  // A field may hold several objects; each is visited by its 1-based index and given the same
  // state.
  const NumArray& objects = handles.field(tag);
  for (int64_t i = 1; i <= objects.numel(); ++i) gfx::setProperty(objects.at(i), "Visible", state);
}

void emptyHandler(rt::Invocation&) {}

// The tag index is a template argument so that each tag's creation handler is its own function,
// usable as an rt::Body, that still knows its row, and so its name and header line.
template <size_t I>
void backgroundHandler(rt::Invocation& call) {
  rt::Frame frame(kModule, handlerName(I, false), &localTable());
  const int header = kTags[I].createLine;
  const gfx::Handle hObject = handleOf(call.input(0));
  // Reported lines are offsets from the header: for "f01" (header 146) this reports 153, then 154
  // on Windows or 156 elsewhere.
  frame.at(header + 7);
  // On Windows the control is white; on other hosts it takes the root object's default control
  // background colour.
  if (fw::isWindowsHost()) {
    frame.at(header + 8);
    gfx::setProperty(hObject, "BackgroundColor", "white");
  } else {
    frame.at(header + 10);
    gfx::setProperty(hObject, "BackgroundColor",
                     gfx::getProperty(gfx::kRootHandle, "defaultUicontrolBackgroundColor"));
  }
}

// --- Popups -------------------------------------------------------------------------------------

struct VisibilityChange {
  std::string_view tag;
  std::string_view state;
  int line;
};

struct PopupItem {
  NumArray value;
  int line;                               // of the field's assignment
  std::vector<VisibilityChange> visible;  // made after the field is set, in this order
};

// The three lines are the read of "Value", the comparison, and the store of `handles`.
struct Popup {
  std::string_view name;   // as in the error path
  std::string_view field;  // the Stored setting it keeps
  int readLine, compareLine, storeLine;
  std::vector<PopupItem> items;  // item k is items[k - 1]
};

// Reads the chosen item, sets the popup's field for a known item, and stores the record back
// whatever was chosen; the store's empty value is echoed as "ans".
void runPopup(rt::Invocation& call, const Popup& popup) {
  rt::Frame frame(kModule, popup.name, &localTable());
  const gfx::Handle hObject = handleOf(call.input(0));
  // A local copy is changed and then written back through storeHandles, so the change is only seen
  // by later handlers once stored.
  NumArray handles = call.input(2);
  frame.at(popup.readLine);
  const double val = gfx::getProperty(hObject, "Value").toDouble();
  frame.at(popup.compareLine);
  for (size_t k = 0; k < popup.items.size(); ++k) {
    if (val != static_cast<double>(k + 1)) continue;
    const PopupItem& item = popup.items[k];
    frame.at(item.line);
    handles.setField(popup.field, item.value);
    for (const VisibilityChange& change : item.visible) {
      frame.at(change.line);
      setVisible(handles, change.tag, change.state);
    }
    // At most one item applies per call.
    break;
  }
  frame.at(popup.storeLine);
  const NumArray ans = fw::storeHandles(hObject, handles);
  rt::display("ans", ans);
}

PopupItem sourceItem(size_t k, int line, std::vector<VisibilityChange> visible) {
  // The k-th entry of kSourceLabels is stored as text, so item k+1 keeps the label at index k.
  return {NumArray::text(common::kSourceLabels[k]), line, std::move(visible)};
}

void source1Callback(rt::Invocation& call) {
  // Built once, on first call. Only item 1 touches "pathout", hiding it; item 2 alone shows
  // "user_input"; item 1 alone shows the burst-length controls.
  static const Popup popup{
      "tavrin2/source1_Callback",
      "source1_",
      566,
      567,
      603,
      {sourceItem(0, 569,
                  {{"user_input", "off", 570},
                   {"pathout", "off", 571},
                   {"lenburst", "on", 572},
                   {"lenbursttext", "on", 573}}),
       sourceItem(
           1, 576,
           {{"user_input", "on", 577}, {"lenburst", "off", 579}, {"lenbursttext", "off", 580}}),
       sourceItem(
           2, 583,
           {{"user_input", "off", 584}, {"lenburst", "off", 585}, {"lenbursttext", "off", 586}}),
       sourceItem(
           3, 588,
           {{"user_input", "off", 589}, {"lenburst", "off", 590}, {"lenbursttext", "off", 591}}),
       sourceItem(
           4, 593,
           {{"user_input", "off", 594}, {"lenburst", "off", 595}, {"lenbursttext", "off", 596}}),
       sourceItem(
           5, 598,
           {{"user_input", "off", 599}, {"lenburst", "off", 600}, {"lenbursttext", "off", 601}})}};
  runPopup(call, popup);
}

void verbosityCallback(rt::Invocation& call) {
  static const Popup popup{"tavrin2/verbosity_Callback",
                           "verbosity_",
                           845,
                           846,
                           852,
                           {{NumArray::text("Low"), 848, {}}, {NumArray::text("High"), 850, {}}}};
  runPopup(call, popup);
}

void linlogCallback(rt::Invocation& call) {
  static const Popup popup{"tavrin2/linlog_Callback",
                           "linlog_",
                           908,
                           909,
                           915,
                           {{NumArray::text("Lin"), 911, {}}, {NumArray::text("Log"), 913, {}}}};
  runPopup(call, popup);
}

void fsCallback(rt::Invocation& call) {
  static const Popup popup = [] {
    Popup p{"tavrin2/Fs_Callback", "Fs_", 955, 956, 973, {}};
    const double rates[] = {1024, 2048, 4096, 16384, 32768, 44100, 48000};
    for (int k = 0; k < 7; ++k) p.items.push_back({NumArray::scalar(rates[k]), 958 + 2 * k, {}});
    return p;
  }();
  runPopup(call, popup);
}

// --- Check boxes --------------------------------------------------------------------------------

struct CheckBox {
  std::string_view name;
  int testLine, onLine, offLine;       // the first line of each branch
  std::vector<std::string_view> tags;  // shown or hidden, in this order, one line each
};

// Shows the controls when the box's "value" is exactly 1, hides them otherwise; `handles` is only
// read.
void runCheckBox(rt::Invocation& call, const CheckBox& box) {
  rt::Frame frame(kModule, box.name, &localTable());
  const gfx::Handle hObject = handleOf(call.input(0));
  const NumArray& handles = call.input(2);
  frame.at(box.testLine);
  // Only exactly 1 counts as ticked; any other value, 0 included, hides the controls.
  const bool ticked = gfx::getProperty(hObject, "value").toDouble() == 1;
  // One line per tag from the branch's first line: play1 ticked reports 683 and 684, unticked 686
  // and 687.
  int line = ticked ? box.onLine : box.offLine;
  for (std::string_view tag : box.tags) {
    frame.at(line++);
    setVisible(handles, tag, ticked ? "on" : "off");
  }
}

void play1Callback(rt::Invocation& call) {
  static const CheckBox box{"tavrin2/play1_Callback", 682, 683, 686, {"playbackgaintxt", "gain1"}};
  runCheckBox(call, box);
}

void save1Callback(rt::Invocation& call) {
  static const CheckBox box{"tavrin2/save1_Callback", 738, 739, 741, {"pathout"}};
  runCheckBox(call, box);
}

// --- The generator ------------------------------------------------------------------------------

rt::Body eventBody(std::string_view tag, Kind kind) {
  struct Named {
    std::string_view tag;
    rt::Body body;
  };
  static const Named kBodies[] = {
      {"source1", source1Callback}, {"verbosity", verbosityCallback}, {"linlog", linlogCallback},
      {"Fs", fsCallback},           {"play1", play1Callback},         {"save1", save1Callback},
      {"run1", run1Callback},
  };
  // Empty returns before the lookup, whatever the tag is.
  if (kind == Kind::Empty) return emptyHandler;
  for (const Named& named : kBodies) {
    if (named.tag == tag) return named.body;
  }
  // Every non-Empty event tag in kTags (source1, verbosity, linlog, Fs, play1, save1, run1)
  // appears in kBodies, so the table never reaches this return.
  return nullptr;
}

template <size_t... I>
constexpr std::array<rt::Body, sizeof...(I)> backgroundBodies(std::index_sequence<I...>) {
  // Instantiates backgroundHandler for all 44 indices, Empty rows included; only rows whose create
  // kind is Background use theirs.
  return {backgroundHandler<I>...};
}

}  // namespace

const std::vector<rt::Declaration>& controlHandlers() {
  static const std::vector<rt::Declaration> handlers = [] {
    constexpr auto background = backgroundBodies(std::make_index_sequence<kTags.size()>());
    std::vector<rt::Declaration> all;
    // Two declarations per tag, 88 in all.
    all.reserve(2 * kTags.size());
    const std::vector<std::string_view> inputNames{"hObject", "eventdata", "handles"};
    for (size_t i = 0; i < kTags.size(); ++i) {
      const TagRow& row = kTags[i];
      const rt::Body create = row.create == Kind::Background ? background[i] : emptyHandler;
      // Both handlers of a tag take the same three inputs (hObject, eventdata, handles) and
      // declare no results; each carries its own header line.
      all.push_back({handlerName(i, false), kModule, 3, 0, row.createLine, inputNames, {}, create});
      all.push_back({handlerName(i, true),
                     kModule,
                     3,
                     0,
                     row.eventLine,
                     inputNames,
                     {},
                     eventBody(row.tag, row.event)});
    }
    return all;
  }();
  return handlers;
}

}  // namespace panel
