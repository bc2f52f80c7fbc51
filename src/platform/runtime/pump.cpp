#include "platform/runtime/pump.h"

#include <thread>

namespace rt {
namespace {

struct Hook {
  std::function<void()> call;
  std::thread::id thread;  // the thread that installed it, the one whose event loop it turns
};

Hook& hook() {
  static Hook installed;
  return installed;
}

}  // namespace

void setPumpHook(std::function<void()> h) { hook() = {std::move(h), std::this_thread::get_id()}; }

std::function<void()> pumpHook() { return hook().call; }

void pump() {
  const Hook& installed = hook();
  if (installed.call && installed.thread == std::this_thread::get_id()) installed.call();
}

}  // namespace rt
