#pragma once

#include <functional>
#include <vector>

namespace tolv::app::InputServiceStartup {

// Runs `blocks` in order, one each time the main event loop is about to wait
// for events, waking the loop after each so that the next runs on the next
// idle pass even when no event arrives. Main thread only.
void whenIdle(std::vector<std::function<void()>> blocks);

}  // namespace tolv::app::InputServiceStartup
