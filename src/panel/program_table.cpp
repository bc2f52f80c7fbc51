// The program function table: the program's own functions at their rows and, between them, the
// platform routines the program reaches by name, in link order. Then the start/stop table (pair
// i + 2 belongs to row i) and the descriptor that holds both.
#include "panel/program_table.h"

#include <array>

#include "engine/biquad_res2f.h"
#include "engine/mivast1_pink2002f.h"
#include "engine/spectroplot.h"
#include "panel/platform_entries.h"
#include "panel/tavrin2.h"
#include "platform/framework/dispatch.h"
#include "platform/framework/picture_reader.h"
#include "platform/runtime/function_table.h"
#include "utilities/climits1.h"
#include "utilities/conv_ola2.h"
#include "utilities/dbadd.h"
#include "utilities/etc.h"
#include "utilities/fastconv.h"
#include "utilities/fft22.h"
#include "utilities/fftplot.h"
#include "utilities/pink.h"
#include "utilities/spectrogram.h"
#include "utilities/truphase.h"

namespace panel {
namespace {

namespace p = platform;

// Builds one function row from a declaration: its name, a pointer to the declaration itself, its
// input and output counts, and an optional local table. Only row 0 (tavrin2) passes a local table.
rt::FunctionRow row(const rt::Declaration& d, const rt::LocalTable* locals = nullptr) {
  return {d.name, &d, d.inputs, d.outputs, locals};
}

// A row's place in this array is its row number. The start/stop table finds a row at pair index
// row + 2, so moving or inserting a row changes which module each stop function belongs to. The
// array size must stay equal to the count of rows listed.
const std::array<rt::FunctionRow, 43>& functionRows() {
  // A function-local static is built once, on the first call. Its data() pointer stays valid for
  // the rest of the run, and the descriptor keeps that pointer.
  static const std::array<rt::FunctionRow, 43> rows{{
      row(tavrin2Declaration, &localTable()),     //  0
      row(p::windowFramework),                    //  1
      row(p::handlesRecord),                      //  2
      row(p::readPicture),                        //  3
      row(engine::mivast1_pink2002fDeclaration),  //  4
      row(p::buildHandles),                       //  5
      row(p::openLayout),                         //  6
      row(engine::biquad_res2fDeclaration),       //  7
      row(utilities::dbaddDeclaration),           //  8
      row(utilities::etcDeclaration),             //  9
      row(utilities::fastconvDeclaration),        // 10
      row(utilities::fftplotDeclaration),         // 11
      row(p::helpDialog),                         // 12
      row(utilities::pinkDeclaration),            // 13
      row(p::resampleRational),                   // 14
      row(engine::spectroplotDeclaration),        // 15
      row(p::linePlot),                           // 16
      row(p::title),                              // 17
      row(p::readWave),                           // 18
      row(p::writeWave),                          // 19
      row(p::xLabel),                             // 20
      row(p::isValidFieldName),                   // 21
      row(p::closeWindow),                        // 22
      row(utilities::conv_ola2Declaration),       // 23
      row(utilities::fft22Declaration),           // 24
      row(utilities::truphaseDeclaration),        // 25
      row(p::playSound),                          // 26
      row(p::analyticSignal),                     // 27
      row(p::errorDialog),                        // 28
      row(p::waitForKeyPress),                    // 29
      row(p::selectFigure),                       // 30
      row(utilities::climits1Declaration),        // 31
      row(p::legend),                             // 32
      row(p::setAxisLimits),                      // 33
      row(utilities::spectrogramDeclaration),     // 34
      row(p::yLabel),                             // 35
      row(p::isProgramFunction),                  // 36
      row(p::getProperty),                        // 37
      row(p::setProperty),                        // 38
      row(p::textToNumber),                       // 39
      row(p::numberToText),                       // 40
      row(p::currentFolder),                      // 41
      row(p::isWindowsHost),                      // 42
  }};
  return rows;
}

// Stop functions of the modules that keep values between calls.
void releaseCallbackDispatch(const rt::ProgramDescriptor&) { fw::removeCallbackDispatch(); }
// Setting the reader to nullptr removes the one the program installed.
void releasePictureReader(const rt::ProgramDescriptor&) { fw::setPictureReader(nullptr); }

// There are 45 pairs, which is 43 rows plus 2, because pair i + 2 belongs to row i. Pairs 0 and 1
// come before the first row's pair.
const std::array<rt::StartStopPair, 45>& startStopPairs() {
  static const std::array<rt::StartStopPair, 45> pairs = [] {
    // Value-initialisation leaves every start and stop pointer null, so only the entries set below
    // do anything.
    std::array<rt::StartStopPair, 45> all{};    // every start and stop function empty
    // Worked index: the window framework is row 1, so its pair is 1 + 2 = 3.
    all[2 + 1].stop = releaseCallbackDispatch;  // row 1: the window framework's hook
    // Worked index: readPicture is row 3, so its pair is 3 + 2 = 5.
    all[2 + 3].stop = releasePictureReader;     // row 3: the installed picture reader
    return all;
  }();
  return pairs;
}

// Where the platform's installation keeps its audio and signal-processing routines; they are
// linked into the program, so nothing is loaded from these folders.
constexpr std::array<std::string_view, 2> kSearchFolders{"platform/audio", "platform/signal"};

}  // namespace

const rt::ProgramDescriptor& programDescriptor() {
  // The counts are taken from the arrays themselves, cast to int32_t: 43 rows, 2 search folders
  // and 45 pairs. The fourth and fifth fields get a count of 0 with a null pointer.
  static const rt::ProgramDescriptor descriptor{1,
                                                static_cast<int32_t>(functionRows().size()),
                                                functionRows().data(),
                                                0,
                                                nullptr,
                                                static_cast<int32_t>(kSearchFolders.size()),
                                                kSearchFolders.data(),
                                                static_cast<int32_t>(startStopPairs().size()),
                                                startStopPairs().data()};
  return descriptor;
}

}  // namespace panel

namespace rt {

void registerProgramFunctions() {
  const auto& rows = panel::programDescriptor();
  // Copies the descriptor's 43 rows (functions through functions + functionCount) into a vector
  // and hands that vector to setProgramTable. The descriptor's own array is not changed.
  setProgramTable(std::vector<FunctionRow>(rows.functions, rows.functions + rows.functionCount));
}

}  // namespace rt
