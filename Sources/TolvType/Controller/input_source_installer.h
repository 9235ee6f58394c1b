#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QJsonObject>

namespace tolv::platform {
class InputSources;
struct InputSource;
}  // namespace tolv::platform

// Registering TolvType as the system's one input source from the bundle
// installed in an input-methods folder (or, where a system package provides
// it, enabling that package's source for the user), enabling and selecting
// it, and the command-line modes "--install", "--activate-installed" and
// "--uninstall".
// Never edits the desktop's own settings beyond the input source; where the
// user has to act, it says what to do. Main thread only.
namespace tolv::app::InputSourceInstaller {

inline constexpr std::string_view kInputSourceID = "cn.sarvelun.inputmethod.TolvType";
inline constexpr std::string_view kConnectionName = "cn.sarvelun.inputmethod.TolvType_Connection";
inline constexpr std::string_view kControllerClass = "TolvInputController";

enum class ActivationResult : std::int32_t {
  enabled = 0,          // enabled and selectable
  retry = 1,            // registration, preparation, service start or enabling did not complete
  needsUserEnable = 2,  // the enable request was taken but the user must add the source
};

// Waits between enable attempts; the real one runs the main loop.
using Wait = std::function<void(std::chrono::milliseconds)>;

// What the installer works on; tests give their own.
struct Environment {
  platform::InputSources& sources;
  std::filesystem::path bundleURL;  // the ".app" folder
  QJsonObject info;                 // the bundle's information
  // The input-methods folders a bundle may lie in.
  std::vector<std::filesystem::path> inputMethodFolders;
  Wait wait;
  // Asks the running services of the bundle to quit before an install.
  std::function<bool(std::ostream&)> stopRunningServices;
  // Prepares the configured language's pack and starts the service; false
  // when either failed (it printed why).
  std::function<bool(std::ostream&)> prepareForEnable;

  // The main bundle's, with the standard preparation.
  static Environment system(platform::InputSources& sources);
};

bool checkLocation(const std::filesystem::path& bundleURL, const Environment& environment, std::ostream& out);
std::vector<std::string> registrationIssues(const QJsonObject& info);
bool validateInstalledBundle(const Environment& environment, std::ostream& out);
std::optional<platform::InputSource> findInputSource(platform::InputSources& sources, std::string_view id);
bool selectIfInstalled(platform::InputSources& sources);
ActivationResult registerInstalledSource(const Environment& environment, std::ostream& out);
ActivationResult enableWithRetry(const Environment& environment, std::string_view inputSourceID, int attempts,
                                 std::ostream& out);
// Where a system package provides the input method, only enables its input
// source for the user (nothing of the bundle is registered or started).
ActivationResult enableProvidedSource(const Environment& environment, const std::filesystem::path& package,
                                      std::ostream& out);
ActivationResult activateInstalled(const Environment& environment, std::ostream& out);
bool reportInputSourceState(platform::InputSources& sources, std::ostream& out);
void printPostInstallGuide(bool needsManualSetup, std::ostream& out);
bool runInstall(const Environment& environment, std::ostream& out);
bool runUninstall(platform::InputSources& sources, std::ostream& out);

}  // namespace tolv::app::InputSourceInstaller
