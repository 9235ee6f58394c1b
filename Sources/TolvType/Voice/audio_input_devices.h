#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Audio/audio_engine.h"

namespace tolv::app {

// The microphones the voice settings offer, and the lookup of a saved one.
struct AudioInputDevices {
  struct Device {
    std::string uid;   // what the microphone setting stores
    std::string name;  // the UID when the device has no name
    platform::AudioDeviceId id = 0;
    bool operator==(const Device&) const = default;
  };

  // The devices with at least one input channel and a UID, in the system's
  // order; the system default is the empty UID of the setting, not a row.
  static std::vector<Device> list(const platform::AudioSystem& system = platform::AudioSystem::shared());
  // The listed device whose UID is exactly `uid`, looked up afresh; none for
  // the empty UID.
  static std::optional<platform::AudioDeviceId> deviceID(
      std::string_view uid, const platform::AudioSystem& system = platform::AudioSystem::shared());
};

}  // namespace tolv::app
