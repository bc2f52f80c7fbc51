// Long steps of a run on the program's compute thread, while the program thread keeps turning the
// event loop: windows go on repainting through seconds of transforms and convolutions, and the run
// stays one sequence of steps, each waiting for the one before, so its figures, files and console
// lines come in the same order as if every step ran in place.
//
// A step must not touch the graphics model or the window system, which belong to the program
// thread; it may write to the console and to files, and use every core: the compute thread is the
// one thread of the process that starts OpenMP teams, with the calling thread's count of worker
// threads. Its error comes back to the caller as it was raised, with the caller's frames in its
// trace (frame.h).
//
// A step handed aside while another one runs runs in place: inside a step, on the compute thread
// as it is; elsewhere (from the event loop while the caller waits) on the calling thread alone, so
// that no second team of worker threads is ever started beside the compute thread's.
//
// The compute thread lives until the process ends and is never joined: exit() called on it (a
// library's fatal error) ends the process with that status and the library's message, as it
// would end a program of one thread, and so does exit() on any other thread but the program's
// first.
#pragma once

#include <chrono>
#include <functional>

namespace rt {

// How often the waiting thread turns the event loop (rt::pump).
inline constexpr std::chrono::milliseconds kPumpInterval{10};

// Starts the compute thread and its team of worker threads where they are not running yet
// (otherwise the first step starts them). The program calls it at start, so that their stacks are
// part of the address space before any run is planned.
void startComputeThread();

void computeAside(const std::function<void()>& step);

}  // namespace rt
