#pragma once

namespace tolv::platform {

// Whether an IBus daemon answers at the address IBus gives this session
// (IBUS_ADDRESS, else the daemon's address file for the display).
bool ibusDaemonAnswers();

}  // namespace tolv::platform
