// The program's life: registration, start functions, graphics start, the start-up call, the exit
// status, the wait, graphics stop and stop functions in reverse, and the top-level report.
#include "platform/runtime/main_routine.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <pthread.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/console.h"
#include "platform/runtime/error.h"
#include "platform/runtime/frame.h"
#include "platform/runtime/thread_limits.h"
#include "thread_probes.h"

namespace {

using rt::NumArray;

// The bodies and callbacks are lambdas without captures or plain templates, so they share state
// through function-local statics; `SetUp` resets all of them before each test.
std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

// What the main function gives back, and whether it fails.
NumArray& startupResult() {
  static NumArray result;
  return result;
}
bool& startupFails() {
  static bool fails = false;
  return fails;
}
// What the main function does besides (nothing when empty).
std::function<void()>& duringCall() {
  static std::function<void()> call;
  return call;
}

// Counts -1 and -1: every command-line word arrives in `moreInputs`, and the only result is
// `moreResults[0]`, which becomes the exit status. Text words are logged quoted, others as "?".
const rt::Declaration kMain{"main", "main", -1, -1, 0, {}, {}, [](rt::Invocation& c) {
                              std::string words = "call";
                              for (const NumArray& w : c.moreInputs) {
                                words += w.isText() ? " '" + w.toUtf8() + "'" : " ?";
                              }
                              events().push_back(words);
                              if (duringCall()) duringCall()();
                              if (startupFails()) {
                                rt::Frame frame("main", "main");
                                frame.at(83);
                                throw rt::Error("Cannot read the picture.");
                              }
                              c.moreResults = {startupResult()};
                            }};

template <int K>
void start(const rt::ProgramDescriptor&) {
  events().push_back("start " + std::to_string(K));
}
template <int K>
void stop(const rt::ProgramDescriptor&) {
  events().push_back("stop " + std::to_string(K));
}

const rt::FunctionRow kRows[] = {{"main", &kMain, -1, -1, nullptr}};
// The null halves are skipped: starts run first to last (0, 1) and stops last to first (2, 0).
const rt::StartStopPair kPairs[] = {{start<0>, stop<0>}, {start<1>, nullptr}, {nullptr, stop<2>}};
const std::string_view kFolders[] = {"audio", "signal"};
// The counts match the arrays beside them: one row, two folders and three start and stop pairs.
const rt::ProgramDescriptor kDescriptor{1, 1, kRows, 0, nullptr, 2, kFolders, 3, kPairs};

class MainRoutine : public ::testing::Test {
 protected:
  void SetUp() override {
    // `runMainRoutine` installs the descriptor's rows as the program table, so the previous table
    // is saved here and put back in `TearDown`.
    previousTable_ = rt::programTable();
    events().clear();
    startupResult() = NumArray::scalar(0.5);
    startupFails() = false;
    duringCall() = nullptr;
  }
  void TearDown() override { rt::setProgramTable(previousTable_); }

  int run(std::vector<std::string> words, std::function<void()> wait = nullptr) {
    // `argv[0]` is the program name, so the graphics start sees one more argument than there are
    // words: 4 for three words.
    std::vector<char*> argv{const_cast<char*>("tavrin2")};
    // The pointers point into `words`, which lives until `run` returns and so outlasts the
    // routine.
    for (std::string& w : words) argv.push_back(w.data());
    rt::GraphicsSystem graphics{
        [](int argc, char**) { events().push_back("graphics start " + std::to_string(argc)); },
        [wait] {
          events().push_back("wait");
          if (wait) wait();
        },
        [] { events().push_back("graphics stop"); }, [] { events().push_back("reveal"); }};
    return rt::runMainRoutine(static_cast<int>(argv.size()), argv.data(), kMain, 1, kDescriptor,
                              graphics);
  }

 private:
  std::vector<rt::FunctionRow> previousTable_;
};

TEST_F(MainRoutine, RunsEveryStepInOrderAndExitsWithTheTruncatedFirstResult) {
  rt::ConsoleCapture console;
  EXPECT_EQ(run({"visible", "off", "12"}), 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"start 0", "start 1", "graphics start 4",
                                                "call 'visible' 'off' '12'", "wait",
                                                "graphics stop", "stop 2", "stop 0"}));
  // A successful run writes nothing to the console.
  EXPECT_EQ(console.text(), "");
  EXPECT_EQ(rt::programTable().size(), 1u);
  EXPECT_EQ(rt::librarySearchFolders(), (std::vector<std::string_view>{"audio", "signal"}));
}

TEST_F(MainRoutine, TheExitStatusIsTheFirstElementTruncatedTowardZero) {
  struct Case {
    NumArray result;
    int status;
  } cases[] = {{NumArray::scalar(0.5), 0},
               {NumArray::scalar(3.9), 3},
               {NumArray::scalar(-2.7), -2},
               {NumArray::row({7.2, 1}), 7},
               {NumArray(), 0}};
  for (const Case& c : cases) {
    startupResult() = c.result;
    EXPECT_EQ(run({}), c.status) << rt::displayText(c.result);
  }
  // A first element that cannot be an integer fails the start-up call: status 1.
  rt::ConsoleCapture console;
  // Text or NaN cannot become an integer, so the start-up call counts as failed and the status is
  // 1.
  startupResult() = NumArray::text("x");
  EXPECT_EQ(run({}), 1);
  startupResult() = NumArray::scalar(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(run({}), 1);
}

TEST_F(MainRoutine, AStartUpErrorIsReportedAndTheProgramStillWaitsForItsWindows) {
  startupFails() = true;
  rt::ConsoleCapture console;
  EXPECT_EQ(run({}), 1);
  EXPECT_EQ(console.text(),
            "RuntimeError\nException!  File: main, Line: 83\n    Cannot read the picture.\n"
            "Trace: main line 83\n");
  // After the failed call and its report, "reveal" runs before the wait, and the routine then
  // still stops graphics and runs the stop functions.
  EXPECT_EQ(events(),
            (std::vector<std::string>{"start 0", "start 1", "graphics start 1", "call", "reveal",
                                      "wait", "graphics stop", "stop 2", "stop 0"}));
}

TEST_F(MainRoutine, AnErrorEscapingTheWaitEndsTheRoutineAtOnce) {
  rt::ConsoleCapture console;
  // An exception other than `rt::Error` is reported without file information, and nothing after
  // the wait runs, so "wait" is the last event.
  EXPECT_EQ(run({}, [] { throw std::runtime_error("The window system went away."); }), 1);
  EXPECT_EQ(console.text(),
            "Exception!  File: No File Info., Line: 0\n    The window system went away.\n");
  EXPECT_EQ(events().back(), "wait");
}

// Before the main function plans anything, the threads are bounded and the compute thread runs
// with its team of workers, so that their stacks are in the address space a run's plan sees.
TEST_F(MainRoutine, TheThreadsAreBoundedAndStartedBeforeTheMainFunction) {
  // Sets the process default stack to three times the bound, so a thread the routine failed to
  // bound would measure a different size.
  pthread_attr_t systemDefault;  // what the system gives a thread before the routine bounds it
  pthread_attr_init(&systemDefault);
  pthread_attr_setstacksize(&systemDefault, 3 * rt::kThreadStackBytes);
  pthread_setattr_default_np(&systemDefault);
  pthread_attr_destroy(&systemDefault);
  size_t stack = 0;
  int threads = 0;
  // Runs inside the main function, after the routine has set up threads and before it waits.
  duringCall() = [&] {
    threads = test_support::threadsOfProcess();
    std::thread([&stack] { stack = test_support::stackOfThisThread(); }).join();
  };
  EXPECT_EQ(run({}), 0);
  rt::limitThreadReservations();
  // A thread made during the main function gets the bounded stack, not the inflated default.
  EXPECT_EQ(stack, rt::kThreadStackBytes);
  EXPECT_GE(threads, 1 + omp_get_max_threads()) << "the program thread, the compute thread and "
                                                   "its workers";
}

}  // namespace
