#include "platform/runtime/frame.h"

namespace rt {
namespace {
// The program runs its bodies on one thread; each thread keeps its own stack all the same.
thread_local Frame* innermost = nullptr;
}  // namespace

Frame::Frame(std::string_view file, std::string_view function, const LocalTable* locals) noexcept
    : file_(file), function_(function), locals_(locals), outer_(innermost) {
  innermost = this;
}

Frame::~Frame() { innermost = outer_; }

std::vector<ErrorFrame> Frame::snapshot() {
  std::vector<ErrorFrame> frames;
  for (const Frame* f = innermost; f != nullptr; f = f->outer_) {
    frames.push_back({std::string(f->file_), std::string(f->function_), f->line_});
  }
  return frames;
}

const LocalTable* Frame::currentLocalTable() noexcept {
  for (const Frame* f = innermost; f != nullptr; f = f->outer_) {
    if (f->locals_ != nullptr) return f->locals_;
  }
  return nullptr;
}

}  // namespace rt
