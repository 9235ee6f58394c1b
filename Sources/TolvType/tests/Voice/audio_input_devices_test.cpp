/*
 * Checks how AudioInputDevices turns the audio system's records into a list of inputs and finds a
 * device id by UID. The test edits the records between calls and expects the next answer to
 * follow.
 */
#include "TolvType/Voice/audio_input_devices.h"

#include <gtest/gtest.h>

#include "TolvType/tests/Voice/synthetic_audio.h"

namespace tolv::app {
namespace {

using Device = AudioInputDevices::Device;

TEST(AudioInputDevices, ListsInputsWithAUidInTheSystemsOrder) {
  testing::SyntheticAudioSystem system;
  system.records = {
      {3, "speakers", "Speakers", 0},   // output only
      {4, "", "Nameless", 2},           // no UID
      {5, "usb-mic", std::nullopt, 1},  // no name
      {6, "built-in", "Built-in", 2},  {7, "blank-name", std::string(), 1},
      {8, "usb-mic", "Second USB", 1},  // listed as the system lists it
  };
  // A missing or empty name is replaced by the UID, and a repeated UID stays in the list.
  EXPECT_EQ(AudioInputDevices::list(system), (std::vector<Device>{{"usb-mic", "usb-mic", 5},
                                                                  {"built-in", "Built-in", 6},
                                                                  {"blank-name", "blank-name", 7},
                                                                  {"usb-mic", "Second USB", 8}}));

  EXPECT_EQ(AudioInputDevices::deviceID("built-in", system), 6u);
  // Of two devices with this UID the first listed wins, 5 and not 8.
  EXPECT_EQ(AudioInputDevices::deviceID("usb-mic", system), 5u);
  // The name is no substitute for the UID, not even when only the case differs.
  EXPECT_EQ(AudioInputDevices::deviceID("Built-in", system), std::nullopt);
  EXPECT_EQ(AudioInputDevices::deviceID("speakers", system), std::nullopt);
  EXPECT_EQ(AudioInputDevices::deviceID("", system), std::nullopt);

  // Looked up afresh: a device that went away is gone.
  system.records.erase(system.records.begin() + 3);
  // Index 3 was the record of "built-in".
  EXPECT_EQ(AudioInputDevices::deviceID("built-in", system), std::nullopt);
  system.records.clear();
  EXPECT_TRUE(AudioInputDevices::list(system).empty());
}

}  // namespace
}  // namespace tolv::app
