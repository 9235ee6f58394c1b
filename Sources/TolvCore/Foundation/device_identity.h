#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tolv::platform {
class UserDefaults;
}  // namespace tolv::platform

namespace tolv::core {

// This computer as the service tells the user's devices apart: a stable random
// identifier kept in the user defaults, and the host's name and model read
// anew on every call. Safe to call from any thread.
class DeviceIdentity {
 public:
  static constexpr std::string_view idKey = "backup_device_id";
  // The system the program runs on, as crash reports and requests to the
  // service name it.
  static constexpr std::string_view platform = "linux";

  // The stored identifier; made on first use as a lower-case canonical UUID
  // and stored, so it never changes until the stored value is removed. A
  // stored identifier is returned as it is. Concurrent first calls, also from
  // two processes, agree on one identifier.
  static std::string id();
  static std::string id(platform::UserDefaults& defaults);
  // The host's name; "Mac" when it has none.
  static std::string name();
  // The hardware model; "Mac" when the system gives none.
  static std::string model();
  // The hardware model, empty when the system gives none.
  static std::string hardwareModel();
  // The device record sent when the user signs in: "device_id", "platform"
  // (`platform`), "name" and "model".
  static std::map<std::string, std::string> registrationPayload();
};

}  // namespace tolv::core
