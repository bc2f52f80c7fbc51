/*
 * Runs the program's life in three stages. Each stage is wrapped by runStage, which reports any
 * escaping exception on the console and returns false. Start-up loads the table, folders, start
 * functions, graphics and compute thread. The run calls the main function and derives the status.
 * The stop stage waits for windows and then stops everything. A failed start-up or stop returns 1
 * at once; a failed run keeps status 1 but still stops.
 */
#include "platform/runtime/main_routine.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/runtime/allocation_failure.h"
#include "platform/runtime/compute_aside.h"
#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/thread_limits.h"

namespace rt {
namespace {

std::vector<std::string_view>& folders() {
  static std::vector<std::string_view> list;
  return list;
}

void report(const std::exception& error) {
  std::string text = formatErrorReport(error);
  // The report's last line break is dropped, since the text goes out as one console line.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  consoleLine(text);
}

// Runs one stage of the routine; false when it failed, after reporting the failure.
bool runStage(const std::function<void()>& stage) {
  try {
    stage();
    return true;
  } catch (const std::exception& error) {
    report(error);
  } catch (...) {
    // An exception of any other type carries no text, so a fixed message is reported in its place.
    report(Error("An error without a message reached the main routine."));
  }
  return false;
}

}  // namespace

const std::vector<std::string_view>& librarySearchFolders() { return folders(); }

int exitStatusFrom(const std::vector<NumArray>& results) {
  if (results.empty() || !results.front().isDefined() || results.front().isEmpty()) return 0;
  const NumArray& first = results.front();
  if (!first.isReal()) {
    throw Error(
        "The main function's first result is not a real number, so it gives no exit status.",
        ErrorKind::WrongKind);
  }
  // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2. NaN, infinities and values outside int's
  // range, such as 3e9, are refused before the cast.
  const double value = std::trunc(first.at(1));
  if (!std::isfinite(value) || value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max()) {
    throw Error("The main function's first result " + numberToText(first.at(1)) +
                    " cannot be an exit status.",
                ErrorKind::WrongKind);
  }
  return static_cast<int>(value);
}

int runMainRoutine(int argc, char** argv, const Declaration& mainFunction, int resultCount,
                   const ProgramDescriptor& descriptor, const GraphicsSystem& graphics) {
  installAllocationFailureHandler();
  limitThreadReservations();
  const bool started = runStage([&] {
    setProgramTable(std::vector<FunctionRow>(descriptor.functions,
                                             descriptor.functions + descriptor.functionCount));
    // The folder list is taken only when both the count and the pointer are set.
    if (descriptor.searchFolderCount != 0 && descriptor.searchFolders != nullptr) {
      folders().assign(descriptor.searchFolders,
                       descriptor.searchFolders + descriptor.searchFolderCount);
    }
    for (int32_t i = 0; i < descriptor.startStopCount; ++i) {
      if (descriptor.startStop[i].start) descriptor.startStop[i].start(descriptor);
    }
    if (graphics.start) graphics.start(argc, argv);
    startComputeThread();
  });
  if (!started) return 1;

  // Starts at 1, so a failed run, which never assigns it, exits with 1.
  int status = 1;
  const bool ran = runStage([&] {
    std::vector<NumArray> words;
    for (int i = 1; i < argc; ++i) words.push_back(NumArray::text(argv[i]));
    status = exitStatusFrom(callEntry(mainFunction, resultCount, words));
  });

  // A failed start-up may leave its window hidden; showing it lets the user close it and so end
  // the wait.
  const bool stopped = runStage([&] {
    if (!ran && graphics.revealWindows) graphics.revealWindows();
    if (graphics.waitForAllWindowsClosed) graphics.waitForAllWindowsClosed();
    if (graphics.stop) graphics.stop();
    // Stop functions run in reverse order of the start functions, so the last one started is
    // undone first.
    for (int32_t i = descriptor.startStopCount - 1; i >= 0; --i) {
      if (descriptor.startStop[i].stop) descriptor.startStop[i].stop(descriptor);
    }
  });
  if (!stopped) return 1;
  return status;
}

}  // namespace rt
