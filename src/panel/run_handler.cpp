// The run handler: reads the 17 run settings from the main window and `handles`, echoes each,
// reports every numeric entry that is not a number in its own dialog (and goes on), calls the
// engine once, then waits for a key press.
#include "panel/run_handler.h"

#include <cmath>

#include "engine/mivast1_pink2002f.h"
#include "panel/control_handlers.h"
#include "panel/tavrin2.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/array_ops.h"
#include "platform/runtime/console.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/number_text.h"

namespace panel {
namespace {

using rt::NumArray;

EngineCall& engineOverride() {
  static EngineCall call;
  return call;
}

void runEngine(const std::vector<NumArray>& settings) {
  if (const EngineCall& replaced = engineOverride()) {
    replaced(settings);
    return;
  }
  engine::mivast1_pink2002f(settings[0], settings[1], settings[2], settings[3], settings[4],
                            settings[5], settings[6], settings[7], settings[8], settings[9],
                            settings[10], settings[11], settings[12], settings[13], settings[14],
                            settings[15], settings[16]);
}

class RunHandler {
 public:
  explicit RunHandler(const NumArray& handles) : handles_(handles) {}

  // The "string" of the edit box `tag`, converted to a number (NaN when it is not one).
  double number(std::string_view tag) const {
    return rt::textToNumber(gfx::getProperty(control(tag), "string")).toDouble();
  }
  NumArray property(std::string_view tag, std::string_view name) const {
    return gfx::getProperty(control(tag), name);
  }
  const NumArray& stored(std::string_view field) const { return handles_.field(field); }

  // The check of a numeric entry: its own dialog when it is not a number.
  static void check(double value) {
    if (std::isnan(value)) gfx::errorDialog("You must enter a numeric value", "Bad Input", "modal");
  }

 private:
  gfx::Handle control(std::string_view tag) const { return handles_.field(tag).toDouble(); }
  const NumArray& handles_;
};

}  // namespace

EngineCall replaceEngineForTests(EngineCall engine) {
  EngineCall previous = std::move(engineOverride());
  engineOverride() = std::move(engine);
  return previous;
}

void run1Callback(rt::Invocation& call) {
  rt::Frame frame(kModule, "tavrin2/run1_Callback", &localTable());
  const RunHandler window(call.input(2));
  NumArray f0 = NumArray::undefined("f0"), Q = NumArray::undefined("Q"),
           peak_dip = NumArray::undefined("peak_dip"), thresh = NumArray::undefined("thresh");

  // The four per-resonance rows, element k from the boxes of resonance k.
  struct PerResonance {
    NumArray& row;
    std::string_view name;
    std::string_view tags[2];
    int line[2];  // the reading; its check follows on the next line
  };
  PerResonance rows[] = {
      {f0, "f0", {"f01", "f02"}, {1037, 1061}},
      {Q, "Q", {"q1", "q2"}, {1043, 1067}},
      {peak_dip, "peak_dip", {"peak_dip1", "peak_dip2"}, {1049, 1073}},
      {thresh, "thresh", {"thresh1", "thresh2"}, {1055, 1079}},
  };
  for (int k = 0; k < 2; ++k) {
    for (PerResonance& r : rows) {
      frame.at(r.line[k]);
      r.row.set(k + 1, window.number(r.tags[k]));
      rt::display(r.name, r.row);
      frame.at(r.line[k] + 1);
      RunHandler::check(r.row.at(k + 1));
    }
  }

  frame.at(1085);
  const NumArray spectmin = NumArray::scalar(window.number("spectmin"));
  rt::display("spectmin", spectmin);
  frame.at(1086);
  RunHandler::check(spectmin.toDouble());

  frame.at(1091);
  const NumArray spectmax = NumArray::scalar(window.number("spectmax"));
  rt::display("spectmax", spectmax);
  frame.at(1092);
  RunHandler::check(spectmax.toDouble());

  frame.at(1096);
  NumArray lenburst = NumArray::scalar(window.number("lenburst"));
  rt::display("lenburst", lenburst);
  frame.at(1097);
  lenburst = lenburst / 1000.0;
  frame.at(1098);
  RunHandler::check(lenburst.toDouble());

  frame.at(1103);
  const NumArray play1 = window.property("play1", "value");
  rt::display("play1", play1);

  frame.at(1106);
  const NumArray gain1 = NumArray::scalar(window.number("gain1"));
  rt::display("gain1", gain1);
  frame.at(1108);
  RunHandler::check(gain1.toDouble());

  frame.at(1112);
  const NumArray source1 = window.stored("source1_");
  rt::display("source1", source1);
  frame.at(1114);
  const NumArray user_input = window.property("user_input", "string");
  rt::display("user_input", user_input);
  frame.at(1116);
  const NumArray save1 = window.property("save1", "value");
  rt::display("save1", save1);
  frame.at(1118);
  const NumArray pathout = window.property("pathout", "string");
  rt::display("pathout", pathout);
  frame.at(1120);
  const NumArray verbosity = window.stored("verbosity_");
  rt::display("verbosity", verbosity);
  frame.at(1122);
  const NumArray plotspect = window.property("plotspect", "value");
  rt::display("plotspect", plotspect);
  frame.at(1124);
  const NumArray xscale = window.stored("linlog_");
  rt::display("xscale", xscale);
  frame.at(1126);
  const NumArray Fs = window.stored("Fs_");
  rt::display("Fs", Fs);

  frame.at(1130);
  runEngine({spectmin, spectmax, pathout, play1, Fs, xscale, save1, f0, Q, peak_dip, thresh,
             source1, user_input, verbosity, plotspect, lenburst, gain1});
  frame.at(1132);
  gfx::waitForKeyPress();
  frame.at(1136);
}

}  // namespace panel
