// The error path of a function body.
//
// Every body that can fail opens a Frame first and records its current source line before each
// step with at(N). Frames form a stack on the one program thread; an rt::Error made while they
// stand copies them (innermost first), so an error that leaves a body carries that body's file,
// name and line without any catch in the body:
//
//   NumArray dbadd(const NumArray& in1, const NumArray& in2) {
//     rt::Frame frame("dbadd", "dbadd");
//     frame.at(4);
//     return ...;
//   }
//
// A frame may also name its module's local function table; while it stands, function values made
// from text bind to that table first (see function_table.h).
//
// A body may hand a step to another thread and wait for it (rt::computeAside): the frames made on
// that thread then continue the waiting thread's chain (Frame::ContinuedFrom), so an error made
// there carries every frame, as if the step had run in place.
#pragma once

#include <atomic>
#include <string_view>
#include <vector>

#include "platform/runtime/error.h"

namespace rt {

struct LocalTable;

class Frame {
 public:
  // file and function must outlive the frame (they are literals or table entries).
  Frame(std::string_view file, std::string_view function,
        const LocalTable* locals = nullptr) noexcept;
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // Relaxed atomics: a step handed to another thread records its lines here while the waiting
  // thread may read them (an error made there while it pumps events).
  void at(int line) noexcept { line_.store(line, std::memory_order_relaxed); }
  int line() const noexcept { return line_.load(std::memory_order_relaxed); }
  std::string_view function() const noexcept { return function_; }

  // The frames standing now, innermost first.
  static std::vector<ErrorFrame> snapshot();
  // The local function table of the innermost frame that names one, or nullptr.
  static const LocalTable* currentLocalTable() noexcept;
  // The innermost frame standing on this thread, or nullptr.
  static Frame* innermost() noexcept;

  // While it lives, this thread's frames continue the chain that ends at `outer`: the innermost
  // frame of a thread that waits, unchanged, until this one is done with its step.
  class ContinuedFrom {
   public:
    explicit ContinuedFrom(Frame* outer) noexcept;
    ~ContinuedFrom();
    ContinuedFrom(const ContinuedFrom&) = delete;
    ContinuedFrom& operator=(const ContinuedFrom&) = delete;

   private:
    Frame* previous_;
  };

 private:
  std::string_view file_;
  std::string_view function_;
  const LocalTable* locals_;
  std::atomic<int> line_ = 0;
  Frame* outer_;
};

}  // namespace rt
