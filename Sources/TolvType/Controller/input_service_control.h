#pragma once

#include <filesystem>
#include <ostream>
#include <string_view>

#include <compare>

namespace tolv::platform {
class ApplicationProcesses;
}

// Starting and stopping the installed input service from a command-line
// process of the same program. Neither ever kills a process: old services
// are asked to quit and waited for.
namespace tolv::app::InputSourceInstaller {

// Makes sure exactly one service of the bundle at `bundleURL` runs its build
// and answers ready: waits for one that is starting, asks older builds to
// quit, refuses to replace a newer build, and launches one only when nothing
// else can become ready. Starts of one bundle identifier take turns across
// processes. Prints the outcome.
bool startInstalledService(const std::filesystem::path& bundleURL, std::ostream& out,
                           platform::ApplicationProcesses& processes);
bool startInstalledService(const std::filesystem::path& bundleURL, std::ostream& out);

// Asks the running services of the bundle at `bundleURL` to quit and waits,
// at most 15 s, until they have gone. Prints the outcome.
bool stopForUpdate(const std::filesystem::path& bundleURL, std::ostream& out,
                   platform::ApplicationProcesses& processes);
bool stopForUpdate(const std::filesystem::path& bundleURL, std::ostream& out);

// Orders build strings with runs of digits compared as numbers ("99" < "100").
std::strong_ordering compareBuilds(std::string_view left, std::string_view right);

}  // namespace tolv::app::InputSourceInstaller
