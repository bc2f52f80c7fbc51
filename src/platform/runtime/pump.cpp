#include "platform/runtime/pump.h"

namespace rt {
namespace {
std::function<void()>& hook() {
  static std::function<void()> installed;
  return installed;
}
}  // namespace

void setPumpHook(std::function<void()> h) { hook() = std::move(h); }

void pump() {
  if (hook()) hook()();
}

}  // namespace rt
