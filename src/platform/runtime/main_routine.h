// The run-time's main routine: the program's life from registration to exit status.
//
// The program entry hands it the command-line words, the main function's argument-list entry, the
// number of results wanted from it and the program descriptor. It bounds what threads reserve
// (thread_limits.h) before any starts, registers the program function table, runs the start
// functions, starts the graphics system and the compute thread (compute_aside.h), calls the main
// function once with the words as texts (its first result, truncated toward zero, is the exit
// status), waits until every window is closed, stops the graphics system and runs the stop
// functions in reverse order.
//
// An error of the start-up call is written as the top-level report on standard output, the exit
// status becomes 1 and the program still waits for its windows: windows a failed start-up left
// hidden are shown first (revealWindows), so that the user can close them and the wait can end.
// An error escaping any other step is reported and the routine returns 1 at once.
//
// The graphics system comes in as functions, so that this routine knows nothing of the front end.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/runtime/entry.h"
#include "platform/runtime/function_table.h"

namespace rt {

struct ProgramDescriptor;
using StartStopFunction = void (*)(const ProgramDescriptor&);

struct StartStopPair {
  StartStopFunction start = nullptr;  // nullptr: nothing to do
  StartStopFunction stop = nullptr;
};

// Built once by the program; the fields in this order.
struct ProgramDescriptor {
  int32_t fixedFirst = 1;
  int32_t functionCount = 0;
  const FunctionRow* functions = nullptr;
  int32_t globalCount = 0;
  const void* globals = nullptr;  // the program has no global variables
  int32_t searchFolderCount = 0;
  const std::string_view* searchFolders = nullptr;
  int32_t startStopCount = 0;
  const StartStopPair* startStop = nullptr;
};

struct GraphicsSystem {
  std::function<void(int argc, char** argv)> start;
  std::function<void()> waitForAllWindowsClosed;
  std::function<void()> stop;
  std::function<void()> revealWindows;  // after a failed start-up; may be empty
};

int runMainRoutine(int argc, char** argv, const Declaration& mainFunction, int resultCount,
                   const ProgramDescriptor& descriptor, const GraphicsSystem& graphics);

// The library search folders registered by the main routine, in order.
const std::vector<std::string_view>& librarySearchFolders();

// The exit status a start-up result gives: its first element truncated toward zero, 0 when the
// result is empty; a value that is not a finite real number raises an error.
int exitStatusFrom(const std::vector<NumArray>& results);

}  // namespace rt
