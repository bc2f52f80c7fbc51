// The pump-while-blocking hook. Long blocking calls (sound playback, pacing) call pump() now and
// then; the graphics front end installs a hook that lets windows repaint. Until then it does
// nothing.
#pragma once

#include <functional>

namespace rt {

void setPumpHook(std::function<void()> hook);
void pump();

}  // namespace rt
