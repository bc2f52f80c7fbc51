/*
 * Tests that the pump hook can be read back and wrapped by a new hook, and that clearing it makes
 * pump do nothing.
 */
#include "platform/runtime/pump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Pump, HookReadBackCanBeWrapped) {
  std::string calls;
  rt::setPumpHook([&] { calls += "hook "; });
  // The hook captured here is the one installed just before, so the wrapper calls it between its
  // own two steps.
  rt::setPumpHook([&, installed = rt::pumpHook()] {
    calls += "before ";
    installed();
    calls += "after";
  });
  rt::pump();
  rt::setPumpHook(nullptr);
  // With no hook set, pump adds nothing to calls.
  rt::pump();
  EXPECT_EQ(calls, "before hook after");
  EXPECT_FALSE(rt::pumpHook());
}

}  // namespace
