// The pump-while-blocking hook. Long blocking calls (sound playback, pacing) call pump() now and
// then; the graphics front end installs a hook that lets windows repaint. Until then it does
// nothing, and it does nothing on any thread but the one that installed the hook (the one whose
// event loop it turns).
#pragma once

#include <functional>

namespace rt {

void setPumpHook(std::function<void()> hook);
// The hook installed now (empty: none), for a benchmark that wraps it to time each turn.
std::function<void()> pumpHook();
void pump();

}  // namespace rt
