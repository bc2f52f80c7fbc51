/*
 * Exposes platform routines (window framework, pictures, dialogs, figures, properties, sound,
 * resampling, analytic signal, text and number conversion, host queries) as rt::Declaration
 * entries. Each entry's lambda reads its arguments from the Invocation, checks and converts them
 * with the local helpers text, handle and wholeNumber, calls one routine, and writes its outputs
 * into results (or moreResults for the window framework's main routine). The entries keep no state
 * between calls. Wrong argument kinds end the call through rt::throwWrongKind, with a message that
 * names the argument by its role.
 */
#include "panel/platform_entries.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/audio/sound_player.h"
#include "platform/audio/wave_reader.h"
#include "platform/audio/wave_writer.h"
#include "platform/framework/handles_record.h"
#include "platform/framework/host.h"
#include "platform/framework/picture_reader.h"
#include "platform/framework/window_framework.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/error.h"
#include "platform/runtime/file_names.h"
#include "platform/runtime/function_table.h"
#include "platform/runtime/number_text.h"
#include "platform/signal/analytic.h"
#include "platform/signal/resample.h"

namespace panel::platform {
namespace {

using rt::Invocation;
using rt::NumArray;

// Accepts a text, or an empty numeric value such as [] (which toUtf8 then converts like a text);
// any other kind throws a message that begins with `what`.
std::string text(const NumArray& value, std::string_view what) {
  value.require();
  if (!value.isText() && !(value.isNumeric() && value.isEmpty())) {
    rt::throwWrongKind(std::string(what) + " must be a text.");
  }
  return value.toUtf8();
}

// A graphics handle is carried as a plain double, so any numeric value converts; only the presence
// check of require applies.
gfx::Handle handle(const NumArray& value) { return value.require().toDouble(); }

NumArray flag(bool on) { return NumArray::scalar(on ? 1 : 0); }

// Rejects NaN, infinities and fractions before the cast, so 3.0 gives 3 while 2.5 or NaN throws.
int64_t wholeNumber(const NumArray& value, std::string_view what) {
  const double x = value.require().toDouble();
  if (!(std::isfinite(x) && std::floor(x) == x)) {
    rt::throwWrongKind(std::string(what) + " must be a whole number.");
  }
  return static_cast<int64_t>(x);
}

}  // namespace

// --- Window framework ---------------------------------------------------------------------------

const rt::Declaration windowFramework{
    "windowFramework", "framework", -2, -1, 0, {"gui_State"}, {}, [](Invocation& c) {
      // The first input is the framework state and is required; every further input goes through
      // moreInputs, and resultCount tells the routine how many outputs the caller asked for, which
      // come back in moreResults.
      c.moreResults = fw::windowFramework(c.input(0).require(), c.moreInputs, c.resultCount);
    }};

const rt::Declaration handlesRecord{
    "handlesRecord", "framework", 2, 1, 0, {"object", "record"}, {"record"}, [](Invocation& c) {
      // The input count picks the operation: with a record the call stores it on the object and
      // returns what the store gives back; with the object alone it fetches the stored record.
      c.results[0] = c.inputCount() >= 2 ? fw::storeHandles(handle(c.input(0)), c.input(1))
                                         : fw::fetchHandles(handle(c.input(0)));
    }};

const rt::Declaration buildHandles{
    "buildHandles", "framework", 1, 1, 0, {"window"}, {"handles"}, [](Invocation& c) {
      c.results[0] = fw::buildHandles(handle(c.input(0)));
    }};

const rt::Declaration openLayout{
    "openLayout", "framework", 1, 1, 0, {"fileName"}, {"window"}, [](Invocation& c) {
      const std::string name = text(c.input(0), "A layout file name");
      // The resolved file's stem names the window, so a file "layouts/main.fig" opens a window
      // named "main".
      const std::string file = fw::layoutFileName(name);
      c.results[0] =
          NumArray::scalar(fw::openLayout(file, std::filesystem::path(file).stem().string()));
    }};

// --- Pictures, dialogs, figures, properties -----------------------------------------------------

const rt::Declaration readPicture{
    "readPicture", "framework", 1, 1, 0, {"fileName"}, {"picture"}, [](Invocation& c) {
      c.results[0] = fw::readPicture(text(c.input(0), "A picture file name"));
    }};

const rt::Declaration helpDialog{
    "helpDialog", "graphics", 2, 1, 0, {"message", "title"}, {"dialog"}, [](Invocation& c) {
      // The message and title are passed on as given, without conversion or presence checks.
      c.results[0] = NumArray::scalar(gfx::helpDialog(c.input(0), c.input(1)));
    }};

const rt::Declaration errorDialog{
    "errorDialog",
    "graphics",
    3,
    1,
    0,
    {"message", "title", "mode"},
    {"dialog"},
    [](Invocation& c) {
      c.results[0] = NumArray::scalar(gfx::errorDialog(c.input(0), c.input(1), c.input(2)));
    }};

const rt::Declaration waitForKeyPress{
    "waitForKeyPress", "graphics", 0, 0, 0, {}, {}, [](Invocation&) { gfx::waitForKeyPress(); }};

const rt::Declaration selectFigure{
    "selectFigure", "graphics", 1, 1, 0, {"number"}, {"figure"}, [](Invocation& c) {
      c.results[0] = NumArray::scalar(gfx::selectFigure(c.input(0).require().toDouble()));
    }};

const rt::Declaration closeWindow{
    "closeWindow", "graphics", 1, 0, 0, {"window"}, {}, [](Invocation& c) {
      gfx::closeWindow(handle(c.input(0)));
    }};

// (y), (y, spec), (x, y) or (x, y, spec).
const rt::Declaration linePlot{
    "linePlot", "graphics", 3, 1, 0, {"x", "y", "spec"}, {"line"}, [](Invocation& c) {
      // Which overload runs depends on the count and on the second input's kind: (y) plots y
      // alone; (y, "r-") with a text second input is y with a spec; (x, y) plots x against y with
      // an empty spec; (x, y, spec) needs the spec to be a text.
      const int n = c.inputCount();
      gfx::Handle line = 0;
      if (n <= 1) {
        line = gfx::linePlot(c.input(0).require());
      } else if (n == 2 && c.input(1).isText()) {
        line = gfx::linePlot(c.input(0), c.input(1).toUtf8());
      } else {
        line = gfx::linePlot(c.input(0), c.input(1), n == 3 ? text(c.input(2), "A line spec") : "");
      }
      c.results[0] = NumArray::scalar(line);
    }};

const rt::Declaration title{
    "title", "graphics", 1,  0,
    0,       {"text"},   {}, [](Invocation& c) { gfx::title(c.input(0).require()); }};
const rt::Declaration xLabel{
    "xLabel", "graphics", 1,  0,
    0,        {"text"},   {}, [](Invocation& c) { gfx::xLabel(c.input(0).require()); }};
const rt::Declaration yLabel{
    "yLabel", "graphics", 1,  0,
    0,        {"text"},   {}, [](Invocation& c) { gfx::yLabel(c.input(0).require()); }};

const rt::Declaration legend{
    "legend", "graphics", -1, 0, 0, {}, {}, [](Invocation& c) { gfx::legend(c.moreInputs); }};

const rt::Declaration setAxisLimits{
    "setAxisLimits", "graphics", 1, 0, 0, {"limits"}, {}, [](Invocation& c) {
      gfx::setAxisLimits(c.input(0).require());
    }};

const rt::Declaration getProperty{
    "getProperty", "graphics", 2, 1, 0, {"object", "name"}, {"value"}, [](Invocation& c) {
      c.results[0] = gfx::getProperty(handle(c.input(0)), text(c.input(1), "A property name"));
    }};

// (object, name, value, name, value, ...)
const rt::Declaration setProperty{
    "setProperty", "graphics", -2, 0, 0, {"object"}, {}, [](Invocation& c) {
      const gfx::Handle object = handle(c.input(0));
      // After the object the inputs must come in name/value pairs: (h, "Visible", "on") gives one
      // pair, while (h, "Visible") throws before any property is set.
      if (c.moreInputs.size() % 2 != 0) {
        rt::throwWrongKind("Properties are set in pairs of a name and a value.");
      }
      // Pairs are applied in order, so a name that appears twice ends with its last value.
      for (size_t i = 0; i < c.moreInputs.size(); i += 2) {
        gfx::setProperty(object, text(c.moreInputs[i], "A property name"), c.moreInputs[i + 1]);
      }
    }};

// --- Sound, files, resampling -------------------------------------------------------------------

// (name) or (name, frames) -> samples, rate, bits
const rt::Declaration readWave{
    "readWave",
    "audio",
    2,
    3,
    0,
    {"fileName", "frames"},
    {"samples", "rate", "bits"},
    [](Invocation& c) {
      const std::string name = text(c.input(0), "A WAV file name");
      // The frame count is optional; when given it must be a whole number, checked by wholeNumber
      // before the file is read.
      const audio::WaveData wave =
          c.inputCount() >= 2 ? audio::readWave(name, wholeNumber(c.input(1), "A frame count"))
                              : audio::readWave(name);
      // Rate and bits are returned as scalars next to the sample array.
      c.results[0] = wave.samples;
      c.results[1] = NumArray::scalar(wave.rate);
      c.results[2] = NumArray::scalar(wave.bits);
    }};

const rt::Declaration writeWave{
    "writeWave", "audio", 3, 0, 0, {"samples", "rate", "fileName"}, {}, [](Invocation& c) {
      audio::writeWave(c.input(0).require(), c.input(1).require().toDouble(),
                       text(c.input(2), "A WAV file name"));
    }};

const rt::Declaration playSound{
    "playSound", "audio", 2, 0, 0, {"samples", "rate"}, {}, [](Invocation& c) {
      audio::playSound(c.input(0).require(), c.input(1).require().toDouble());
    }};

const rt::Declaration resampleRational{
    "resampleRational", "signal", 3, 1, 0, {"x", "p", "q"}, {"y"}, [](Invocation& c) {
      // Both factors of the rate change must be whole numbers, so p = 3, q = 2 resamples by 3/2,
      // while 1.5 is rejected.
      c.results[0] = dsp::resampleRational(c.input(0).require(), wholeNumber(c.input(1), "p"),
                                           wholeNumber(c.input(2), "q"));
    }};

// The analytic signal of a real row or column (its shape kept).
const rt::Declaration analyticSignal{
    "analyticSignal", "signal", 1, 1, 0, {"x"}, {"analytic"}, [](Invocation& c) {
      const NumArray& x = c.input(0).require();
      // Complex input is refused before the transform; the result is complex and is rebuilt with
      // the input's rows and columns, so a row stays a row.
      if (!x.isReal()) rt::throwWrongKind("The analytic signal needs real samples.");
      std::vector<rt::Complex> y = dsp::analyticSignal(x.real());
      c.results[0] = NumArray::complexMatrix(x.rows(), x.cols(), std::move(y));
    }};

// --- Names, numbers as text, the host -----------------------------------------------------------

const rt::Declaration isValidFieldName{
    "isValidFieldName", "framework", 1, 1, 0, {"name"}, {"valid"}, [](Invocation& c) {
      const NumArray& name = c.input(0).require();
      // A non-text name gives 0 instead of an error, so the check can be asked of any value.
      c.results[0] = flag(name.isText() && fw::isValidFieldName(name.toUtf8()));
    }};

const rt::Declaration isProgramFunction{
    "isProgramFunction", "runtime", 1, 1, 0, {"name"}, {"found"}, [](Invocation& c) {
      const NumArray& name = c.input(0).require();
      // Same pattern as above: false for a non-text, else whether the runtime table finds a
      // function by that name.
      c.results[0] = flag(name.isText() && rt::findProgramFunction(name.toUtf8()) != nullptr);
    }};

const rt::Declaration textToNumber{
    "textToNumber", "runtime", 1, 1, 0, {"text"}, {"number"}, [](Invocation& c) {
      c.results[0] = rt::textToNumber(c.input(0).require());
    }};

const rt::Declaration numberToText{
    "numberToText", "runtime", 1, 1, 0, {"number"}, {"text"}, [](Invocation& c) {
      c.results[0] = rt::numberToText(c.input(0).require());
    }};

const rt::Declaration currentFolder{
    "currentFolder", "runtime", 0, 1, 0, {}, {"folder"}, [](Invocation& c) {
      // The folder path is returned as a text value.
      c.results[0] = NumArray::text(rt::currentFolder());
    }};

const rt::Declaration isWindowsHost{
    "isWindowsHost", "framework", 0, 1, 0, {}, {"windows"}, [](Invocation& c) {
      // Returned as 1 or 0, the form the panel's own code compares against.
      c.results[0] = flag(fw::isWindowsHost());
    }};

}  // namespace panel::platform
