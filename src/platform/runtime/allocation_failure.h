// Allocations the system refuses, as errors of the run. Once the handler is installed, a refused
// allocation throws an AllocationFailure: a std::bad_alloc, as the language requires, that carries
// the frames standing where it happened. The argument-list entries (entry.h) turn it into the
// out-of-memory error that names that step, so it is reported like every other error of a run
// and never as a bare library word.
#pragma once

#include <new>
#include <vector>

#include "platform/runtime/error.h"

namespace rt {

class AllocationFailure : public std::bad_alloc {
 public:
  explicit AllocationFailure(std::vector<ErrorFrame> frames) : frames_(std::move(frames)) {}
  const std::vector<ErrorFrame>& frames() const { return frames_; }

 private:
  std::vector<ErrorFrame> frames_;
};

// Installs the new-handler that throws AllocationFailure (once per process; idempotent).
void installAllocationFailureHandler();

// The out-of-memory error for a refused allocation, naming the step where it happened (the frames
// it carries, or those standing now).
Error outOfMemoryError(const std::bad_alloc& failure);

}  // namespace rt
