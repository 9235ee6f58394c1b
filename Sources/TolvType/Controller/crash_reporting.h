#pragma once

namespace tolv::platform {
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

// Starts the crash log for the bundle's version and, 8 s later on
// `mainQueue`, uploads the reports that wait from earlier runs, so that the
// upload never delays the start.
void startCrashReporting(platform::Scheduler& mainQueue);

}  // namespace tolv::app
