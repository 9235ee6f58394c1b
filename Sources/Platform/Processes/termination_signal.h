#pragma once

namespace tolv::platform {

// Turns SIGTERM and SIGINT into a normal end of the Qt main loop, so that a
// process asked to quit runs its about-to-quit work (saving) instead of
// dying on the spot. Call once, on the main thread, after the application
// object exists.
void quitOnTerminationSignal();

}  // namespace tolv::platform
