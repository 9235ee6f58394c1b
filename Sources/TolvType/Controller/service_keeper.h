#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

// IBus never starts again an engine process that died, and the fields it
// served are left without an input method until the user chooses one. The
// service on IBus therefore starts a small keeper beside itself (the program
// "tolvtype-keeper" in the service's folder), which waits on a pipe the
// service holds open: when the service ends without saying it means to (a
// crash, a kill), the keeper becomes the service again. Services that crash
// soon after their start are started again a few times in a row, then no more.
namespace tolv::app::ServiceKeeper {

inline constexpr const char* kProgramName = "tolvtype-keeper";
// Tells a service how many times in a row a keeper started a service again
// after a crash soon after its start.
inline constexpr const char* kRestartsVariable = "TOLV_SERVICE_RESTARTS";
// The keeper's end of the pipe.
inline constexpr int kServiceEndDescriptor = 3;
inline constexpr std::chrono::seconds kQuickCrash{60};
inline constexpr int kMostQuickRestarts = 3;

// How many times in a row a keeper started this process again (0: the desktop
// or the user started it). Read once and taken out of the environment, so
// that the programs this process starts do not see it.
int restartsOfThisProcess();

// Starts the keeper of this service, the program at `program`; why not, when
// it cannot.
std::optional<std::string> keep(const std::filesystem::path& program);

// The service ends on purpose: its keeper ends without starting it again.
void release();

}  // namespace tolv::app::ServiceKeeper
