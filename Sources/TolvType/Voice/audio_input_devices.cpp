/*
 * Filters the system's devices down to usable inputs and resolves a stored UID by searching that
 * same filtered list.
 */
#include "TolvType/Voice/audio_input_devices.h"

namespace tolv::app {

std::vector<AudioInputDevices::Device> AudioInputDevices::list(const platform::AudioSystem& system) {
  std::vector<Device> devices;
  for (const auto& record : system.devices()) {
    if (record.inputChannels < 1 || record.uid.empty()) continue;
    const bool named = record.name && !record.name->empty();
    devices.push_back({record.uid, named ? *record.name : record.uid, record.id});
  }
  return devices;
}

std::optional<platform::AudioDeviceId> AudioInputDevices::deviceID(std::string_view uid,
                                                                   const platform::AudioSystem& system) {
  if (uid.empty()) return std::nullopt;
  // Searching the filtered list means a device without input channels is never returned; if two
  // share a UID, the first wins.
  for (const auto& device : list(system)) {
    if (device.uid == uid) return device.id;
  }
  return std::nullopt;
}

}  // namespace tolv::app
