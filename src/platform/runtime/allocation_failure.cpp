/*
 * Turns refused allocations into errors of the run. The new-handler snapshots the frames standing
 * now and throws them inside an AllocationFailure. outOfMemoryError reads those frames back, or
 * takes a fresh snapshot for a plain bad_alloc, to name the step in its message.
 */
#include "platform/runtime/allocation_failure.h"

#include <string>

#include "platform/runtime/frame.h"

namespace rt {
namespace {

void throwAllocationFailure() {
  // The snapshot allocates a little itself; should that be refused too, a plain failure goes.
  thread_local bool inside = false;
  if (inside) throw std::bad_alloc();
  inside = true;
  std::vector<ErrorFrame> frames;
  try {
    frames = Frame::snapshot();
  } catch (...) {
    // The flag is cleared before the rethrow so that later failures on this thread are again given
    // frames.
    inside = false;
    throw std::bad_alloc();
  }
  inside = false;
  throw AllocationFailure(std::move(frames));
}

}  // namespace

void installAllocationFailureHandler() { std::set_new_handler(throwAllocationFailure); }

Error outOfMemoryError(const std::bad_alloc& failure) {
  const auto* located = dynamic_cast<const AllocationFailure*>(&failure);
  std::vector<ErrorFrame> frames = located != nullptr ? located->frames() : Frame::snapshot();
  // The innermost frame, the first one, names the step; with no frames the message says "this
  // step".
  const std::string where =
      frames.empty() ? std::string("this step")
                     : frames.front().function + " line " + std::to_string(frames.front().line);
  Error error("Out of memory at " + where +
                  ": the system could not give the memory this step needs. The figures drawn so "
                  "far stay open; a shorter source or a lower sampling rate needs less memory.",
              ErrorKind::OutOfMemory);
  if (!frames.empty()) error.setFrames(std::move(frames));
  return error;
}

}  // namespace rt
