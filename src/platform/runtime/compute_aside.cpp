#include "platform/runtime/compute_aside.h"

#include <omp.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/runtime/frame.h"
#include "platform/runtime/pump.h"

namespace rt {
namespace {

class ComputeThread {
 public:
  static ComputeThread& instance() {
    static ComputeThread thread;
    return thread;
  }

  // False when a step is running already (the caller then runs its own in place).
  bool run(const std::function<void()>& step) {
    {
      const std::lock_guard lock(mutex_);
      if (busy_) return false;
      busy_ = true;
      job_ = Job{&step, Frame::innermost(), omp_get_max_threads()};
      done_ = false;
    }
    wake_.notify_one();
    // The step refers to the caller's values: whatever happens meanwhile, wait for its end.
    std::exception_ptr pumpError;
    std::unique_lock lock(mutex_);
    while (!finished_.wait_for(lock, kPumpInterval, [this] { return done_; })) {
      lock.unlock();
      try {
        pump();
      } catch (...) {
        if (!pumpError) pumpError = std::current_exception();
      }
      lock.lock();
    }
    busy_ = false;
    std::exception_ptr error = std::exchange(error_, nullptr);
    lock.unlock();
    if (error) std::rethrow_exception(error);
    if (pumpError) std::rethrow_exception(pumpError);
    return true;
  }

  ~ComputeThread() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  ComputeThread(const ComputeThread&) = delete;
  ComputeThread& operator=(const ComputeThread&) = delete;

 private:
  struct Job {
    const std::function<void()>* step = nullptr;
    Frame* callerFrames = nullptr;
    int threads = 1;
  };

  ComputeThread() : thread_([this] { serve(); }) {}

  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || job_.step != nullptr; });
      if (stop_) return;
      const Job job = std::exchange(job_, Job{});
      lock.unlock();
      std::exception_ptr error;
      try {
        omp_set_num_threads(job.threads);
        const Frame::ContinuedFrom chain(job.callerFrames);
        (*job.step)();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      error_ = error;
      done_ = true;
      finished_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  Job job_;
  bool busy_ = false, done_ = false, stop_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // last: it starts serving once everything above is made
};

}  // namespace

void computeAside(const std::function<void()>& step) {
  if (!ComputeThread::instance().run(step)) step();
}

}  // namespace rt
