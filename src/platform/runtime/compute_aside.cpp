#include "platform/runtime/compute_aside.h"

#include <omp.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/runtime/frame.h"
#include "platform/runtime/pump.h"

namespace rt {
namespace {

// exit() called on a thread other than the program's first (a library's fatal error on the
// compute thread or on one of its workers) would run the exit handlers there, destroying what the
// program thread goes on using while it turns the event loop. The process ends at once instead,
// with that status and the output written so far, as exit() ends a program of one thread.
void endProcessOnOtherThreads(int status, void* /*unused*/) {
  if (gettid() == getpid()) return;  // the program thread: the ordinary exit goes on
  std::fflush(nullptr);
  std::_Exit(status);
}

// The calling thread's count of OpenMP threads, set for as long as it lives.
class ThreadCount {
 public:
  explicit ThreadCount(int count) : previous_(omp_get_max_threads()) { omp_set_num_threads(count); }
  ~ThreadCount() { omp_set_num_threads(previous_); }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;

 private:
  int previous_;
};

class ComputeThread {
 public:
  // Made on first use and never destroyed: the thread serves until the process ends, so nothing
  // ever joins it, least of all itself when exit() is called on it.
  static ComputeThread& instance() {
    static ComputeThread* const thread = new ComputeThread;
    return *thread;
  }

  bool isCurrent() const { return std::this_thread::get_id() == id_; }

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

  ComputeThread(const ComputeThread&) = delete;
  ComputeThread& operator=(const ComputeThread&) = delete;

 private:
  struct Job {
    const std::function<void()>* step = nullptr;
    Frame* callerFrames = nullptr;
    int threads = 1;
  };

  ComputeThread() {
    on_exit(endProcessOnOtherThreads, nullptr);
    std::thread serving([this] { serve(); });
    id_ = serving.get_id();
    serving.detach();
  }

  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return job_.step != nullptr; });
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
  bool busy_ = false, done_ = false;
  std::exception_ptr error_;
  std::thread::id id_;
};

}  // namespace

void startComputeThread() {
  // The team is made now, once every worker has come (an empty region may be left out), and kept
  // for the steps to come.
  computeAside([] {
#pragma omp parallel
    {
#pragma omp barrier
    }
  });
}

void computeAside(const std::function<void()>& step) {
  ComputeThread& compute = ComputeThread::instance();
  if (compute.run(step)) return;
  if (compute.isCurrent()) {
    step();
    return;
  }
  const ThreadCount alone(1);
  step();
}

}  // namespace rt
