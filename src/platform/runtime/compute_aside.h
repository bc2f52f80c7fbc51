// Long steps of a run on the program's compute thread, while the program thread keeps turning the
// event loop: windows go on repainting through seconds of transforms and convolutions, and the run
// stays one sequence of steps, each waiting for the one before, so its figures, files and console
// lines come in the same order as if every step ran in place.
//
// A step must not touch the graphics model or the window system, which belong to the program
// thread; it may write to the console and to files, and use every core (OpenMP, with the calling
// thread's count of worker threads). Its error comes back to the caller as it was raised, with the
// caller's frames in its trace (frame.h). A step handed aside while another one runs (from inside
// a step, or from the event loop while the caller waits) runs in place.
#pragma once

#include <chrono>
#include <functional>

namespace rt {

// How often the waiting thread turns the event loop (rt::pump).
inline constexpr std::chrono::milliseconds kPumpInterval{10};

void computeAside(const std::function<void()>& step);

}  // namespace rt
