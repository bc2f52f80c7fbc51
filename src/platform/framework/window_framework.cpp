/*
 * Implements the routine a panel's main function calls. windowFramework either forwards an event
 * callback to gui_Callback or runs createOrReuse, which opens or reuses the layout window, runs
 * the start-up and output handlers, and shows the window. Each window keeps its state as
 * application-data marks holding 1 or 0. These marks let a later call tell a window that is still
 * initialising, one already on screen, or one made from a given layout file. openLayout stores its
 * marks before the objects are made, so the marks are in place while creation handlers run.
 */
#include "platform/framework/window_framework.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "platform/framework/dispatch.h"
#include "platform/framework/handles_record.h"
#include "platform/framework/layout_file.h"
#include "platform/framework/window_marks.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/error.h"
#include "platform/runtime/function_table.h"

namespace fw {
namespace {

using rt::NumArray;

// Equal over the first n characters, letter case ignored; false when either is shorter than n.
bool agreeOver(std::string_view a, std::string_view b, size_t n) {
  // Example: agreeOver("Vis", "visible", 3) is true. With n = 0 the result is true, so in
  // wordsKeepHidden an empty name matches "visible".
  if (a.size() < n || b.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    // tolower needs an unsigned char value, which is why each character is cast first.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool isTrue(const NumArray& value) {
  // A value that is not numeric, or is empty, counts as false.
  return value.isNumeric() && !value.isEmpty() && value.toDouble() != 0;
}

// Marks hold 1 while they apply and 0 once they no longer do (application data stays).
bool hasMark(gfx::Handle window, std::string_view mark) {
  return isTrue(gfx::applicationData(window, mark));
}

void setMark(gfx::Handle window, std::string_view mark, bool on) {
  gfx::setApplicationData(window, mark, NumArray::scalar(on ? 1 : 0));
}

// An open window made from `file`.
std::optional<gfx::Handle> openWindowOf(const std::string& file) {
  // Only the root's direct children are searched, and the first figure whose layout-file mark
  // equals `file` is returned.
  for (gfx::Handle h : gfx::rootObject().children) {
    const gfx::Object* object = gfx::findObject(h);
    if (object == nullptr || object->kind != gfx::ObjectKind::Figure) continue;
    if (gfx::applicationData(h, marks::kLayoutFile).textEquals(file)) return h;
  }
  return std::nullopt;
}

// Step by step: find or open the window, build and store `handles` for a fresh one, apply the
// start-up words, run the start-up handler, show the window, run the output handler.
std::vector<NumArray> createOrReuse(const NumArray& guiState, const std::vector<NumArray>& inputs,
                                    int resultCount) {
  const std::string name = guiState.field("gui_Name").toUtf8();
  const bool singleton = isTrue(guiState.field("gui_Singleton"));
  const NumArray& layoutFunction = guiState.field("gui_LayoutFcn");

  std::optional<gfx::Handle> window;
  // When a layout function is given, it builds the window itself and its first result is taken as
  // the handle. The singleton search is skipped in that case.
  if (layoutFunction.isFunction()) {
    window = rt::callFunctionValue(layoutFunction, 1, {}).at(0).toDouble();
  } else {
    const std::string file = layoutFileName(name);
    if (singleton) {
      window = openWindowOf(file);
      // An earlier create call failed before its window was shown: start again.
      if (window && hasMark(*window, marks::kInitialising)) {
        gfx::deleteObject(*window);
        window.reset();
      }
    }
    if (!window) {
      window = openLayout(file, name);
    }
  }
  const gfx::Handle w = *window;
  // This mark is set before anything that can fail. If a later step throws, the mark stays at 1,
  // and the next singleton create call deletes the window and rebuilds it.
  setMark(w, marks::kInitialising, true);

  // Only single-instance windows ever get kOnScreen. A window already on screen keeps its colour
  // and stored handles, while any other window has them built now.
  if (!hasMark(w, marks::kOnScreen)) {
    if (hasMark(w, marks::kUseSystemBackground)) {
      gfx::setProperty(w, "Color",
                       gfx::getProperty(gfx::kRootHandle, "defaultUicontrolBackgroundColor"));
    }
    storeHandles(w, buildHandles(w));
  }

  // The scan runs before the writes. It reads every pair, whereas applyStartupWords stops at the
  // first refused pair.
  const bool keepHidden = wordsKeepHidden(inputs);
  applyStartupWords(w, inputs);
  // An earlier pair may have shown the window ("visible" "on") and a later one that keeps it
  // hidden been refused as a property write ("of", "offline"): the scan's answer stands.
  if (keepHidden && gfx::getProperty(w, "Visible").textEquals("on")) {
    gfx::setProperty(w, "Visible", "off");
  }

  // The start-up handler draws into the current axes: those of this window.
  gfx::setProperty(gfx::kRootHandle, "CurrentFigure", w);
  // The start-up handler receives the window, an empty value, the handles record, and then the
  // caller's inputs.
  std::vector<NumArray> openingInputs{NumArray::scalar(w), NumArray(), fetchHandles(w)};
  openingInputs.insert(openingInputs.end(), inputs.begin(), inputs.end());
  rt::callFunctionValue(guiState.field("gui_OpeningFcn"), 0, openingInputs);

  NumArray handles;
  // The start-up handler may have deleted the window. In that case nothing is shown, no marks are
  // written, and the output handler gets an empty handles record.
  if (gfx::isHandle(w)) {
    if (!keepHidden) gfx::setProperty(w, "Visible", "on");
    if (hasMark(w, marks::kSingleInstance)) setMark(w, marks::kOnScreen, true);
    setMark(w, marks::kInitialising, false);
    handles = fetchHandles(w);
  }
  return rt::callFunctionValue(guiState.field("gui_OutputFcn"), resultCount,
                               {NumArray::scalar(w), NumArray(), handles});
}

}  // namespace

gfx::Handle openLayout(std::string_view fileName, std::string_view mainFunction) {
  const Layout layout = readLayoutFile(fileName);
  const gfx::Handle window = createLayoutWindow(layout);
  // openWindowOf later compares this text with layoutFileName(name).
  gfx::setApplicationData(window, marks::kLayoutFile, NumArray::text(layout.file));
  gfx::setApplicationData(window, marks::kMainFunction, NumArray::text(mainFunction));
  setMark(window, marks::kInitialising, true);
  setMark(window, marks::kSingleInstance, layout.singleInstance);
  setMark(window, marks::kUseSystemBackground, layout.useSystemBackground);
  installCallbackDispatch();
  addLayoutObjects(window, layout, [](gfx::Handle object, const std::string& createFcn) {
    callHandler(object, createFcn);
  });
  return window;
}

bool isEventCallback(const std::vector<NumArray>& inputs) {
  // Example: {text, h, x, y}, with h a live handle, is a callback. Three inputs, or a first input
  // that is not text, never are.
  if (inputs.size() <= 3 || !inputs[0].isText()) return false;
  const NumArray& object = inputs[1];
  return object.isReal() && object.isScalar() && gfx::isHandle(object.toDouble());
}

std::string layoutFileName(std::string_view name) {
  const std::filesystem::path path(name);
  // Example: "panel" becomes "panel.fig", "panel.fig" is kept, and "panel.txt" is refused.
  if (!path.has_extension()) return std::string(name) + ".fig";
  if (path.extension() != ".fig") throw rt::Error("Argument must be a .fig file");
  return std::string(name);
}

bool wordsKeepHidden(const std::vector<NumArray>& words) {
  bool hidden = false;
  // The test i + 1 < size stops before a lone last word.
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    const NumArray& name = words[i];
    const NumArray& value = words[i + 1];
    if (!name.isText() || !value.isText()) continue;
    const std::string n = name.toUtf8(), v = value.toUtf8();
    // A one-letter value is skipped because "o" would agree with both "off" and "on". Example:
    // "VIS" with "of" gives over = 2 and hides; "visible" with "o" is ignored.
    if (!agreeOver(n, "visible", std::min<size_t>(n.size(), 7)) || v.size() < 2) continue;
    const size_t over = std::min<size_t>(3, v.size());
    if (agreeOver(v, "off", over)) {
      hidden = true;
    } else if (agreeOver(v, "on", over)) {
      hidden = false;
    }
  }
  return hidden;
}

void applyStartupWords(gfx::Handle window, const std::vector<NumArray>& words) {
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    // A name that is not text ends the applying just as a refused pair does. Pairs already written
    // stay applied.
    if (!words[i].isText()) return;
    try {
      gfx::setProperty(window, words[i].toUtf8(), words[i + 1]);
    } catch (const rt::Error&) {
      return;
    }
  }
}

void showHiddenLayoutWindows() {
  for (gfx::Handle h : gfx::rootObject().children) {
    // Windows without the layout-file mark are left as they are.
    if (!gfx::hasApplicationData(h, marks::kLayoutFile)) continue;
    const gfx::Object* object = gfx::findObject(h);
    if (object != nullptr && !object->visible) gfx::setProperty(h, "Visible", "on");
  }
}

std::vector<NumArray> windowFramework(const NumArray& guiState, const std::vector<NumArray>& inputs,
                                      int resultCount) {
  if (isEventCallback(inputs)) {
    // The first input (the text) is dropped, and the handle and the inputs after it are passed on.
    const std::vector<NumArray> rest(inputs.begin() + 1, inputs.end());
    return rt::callFunctionValue(guiState.field("gui_Callback"), resultCount, rest);
  }
  return createOrReuse(guiState, inputs, resultCount);
}

}  // namespace fw
