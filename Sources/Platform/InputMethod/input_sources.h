#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::platform {

// One input source as the system lists it; a property the system does not
// report is none.
struct InputSource {
  std::string id;
  std::string bundleID;
  std::optional<std::string> localizedName;
  std::optional<bool> enabled;
  std::optional<bool> enableCapable;
  std::optional<bool> selectCapable;
  std::optional<bool> selected;
};

// The system's input sources: which exist, which the user enabled, which is
// selected. Operations answer a status: 0 on success, else an error code.
// The program supplies the desktop's; tests put a fake in its place.
class InputSources {
 public:
  virtual ~InputSources() = default;

  // The sources whose id (or, with `byBundle`, bundle id) is `value`; with
  // `includeInstalled` also those installed but not enabled.
  virtual std::vector<InputSource> list(std::string_view value, bool byBundle, bool includeInstalled) = 0;
  // Makes the input sources of the bundle at `bundleURL` known to the system.
  virtual int registerBundle(const std::filesystem::path& bundleURL) = 0;
  // After a registration: the file the system reads when its input-method
  // service next starts (after a restart or a crash); none when it reads the
  // registration only once the user logs in again.
  virtual std::optional<std::filesystem::path> registrationReadAtRestart() const = 0;
  // The registration a system package installed for these sources, when
  // one is: the user's registration then adds none of its own.
  virtual std::optional<std::filesystem::path> systemPackageComponent() const = 0;
  virtual int enable(std::string_view id) = 0;
  virtual int disable(std::string_view id) = 0;
  virtual int select(std::string_view id) = 0;
};

}  // namespace tolv::platform
