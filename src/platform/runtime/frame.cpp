/*
 * Keeps one chain of Frame objects per thread. Each constructor pushes its frame as the innermost,
 * and each destructor restores the outer one, so frames must end in reverse order of making.
 * Snapshots and table look-ups walk the chain outward from the innermost frame.
 */
#include "platform/runtime/frame.h"

namespace rt {
namespace {
// Each thread keeps its own chain; a thread doing a step for a waiting one continues that one's.
thread_local Frame* innermostFrame = nullptr;
}  // namespace

Frame::Frame(std::string_view file, std::string_view function, const LocalTable* locals) noexcept
    : file_(file), function_(function), locals_(locals), outer_(innermostFrame) {
  innermostFrame = this;
}

Frame::~Frame() { innermostFrame = outer_; }

std::vector<ErrorFrame> Frame::snapshot() {
  std::vector<ErrorFrame> frames;
  for (const Frame* f = innermostFrame; f != nullptr; f = f->outer_) {
    frames.push_back({std::string(f->file_), std::string(f->function_), f->line()});
  }
  return frames;
}

const LocalTable* Frame::currentLocalTable() noexcept {
  for (const Frame* f = innermostFrame; f != nullptr; f = f->outer_) {
    // Frames without a table are skipped, so a nested body without one still sees its caller's
    // table.
    if (f->locals_ != nullptr) return f->locals_;
  }
  return nullptr;
}

Frame* Frame::innermost() noexcept { return innermostFrame; }

// Saves this thread's own innermost frame and grafts the chain onto the other thread's; frames
// made meanwhile must end before the destructor restores it.
Frame::ContinuedFrom::ContinuedFrom(Frame* outer) noexcept : previous_(innermostFrame) {
  innermostFrame = outer;
}

Frame::ContinuedFrom::~ContinuedFrom() { innermostFrame = previous_; }

}  // namespace rt
