// The microphone through a real sound server: run by the test
// "tolv_app_tests.sound_server", which starts a private server whose source
// "sine" plays a 440 Hz tone at 44.1 kHz (in blocks of two seconds), names it
// in PULSE_SERVER and sets TOLV_TEST_SOUND_SERVER.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/tests/loopback_server.h"
#include "TolvType/Voice/audio_capture.h"
#include "TolvType/Voice/audio_input_devices.h"

namespace tolv::app {
namespace {

class SoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("TOLV_TEST_SOUND_SERVER") == nullptr) GTEST_SKIP() << "no sound server of the test's own";
  }
};

TEST_F(SoundServerTest, ListsTheServersSources) {
  const auto devices = AudioInputDevices::list();
  const auto sine =
      std::find_if(devices.begin(), devices.end(), [](const auto& d) { return d.uid == "sine"; });
  ASSERT_NE(sine, devices.end());
  EXPECT_FALSE(sine->name.empty());
  EXPECT_EQ(AudioInputDevices::deviceID("sine"), sine->id);
}

TEST_F(SoundServerTest, RecordsTheToneAsMonoAt16k) {
  std::mutex mutex;
  std::vector<std::int16_t> samples;
  AudioCapture capture;
  capture.setOnPCM([&](std::span<const std::byte> chunk) {
    std::lock_guard lock(mutex);
    const auto at = samples.size();
    samples.resize(at + chunk.size() / 2);
    std::memcpy(samples.data() + at, chunk.data(), chunk.size() / 2 * 2);
  });
  const auto started = capture.start("sine");
  ASSERT_TRUE(started) << started.error().description();
  // Real time: the server's first block of the tone.
  EXPECT_TRUE(core::testing::waitFor([&] {
    std::lock_guard lock(mutex);
    return samples.size() >= 3200;
  }));
  capture.stop(true);

  std::lock_guard lock(mutex);
  // Past the resampler's first milliseconds: the tone crosses zero twice per
  // period, 440 times a second at 16 kHz.
  int crossings = 0;
  double energy = 0;
  for (std::size_t n = 400; n < samples.size(); ++n) {
    if ((samples[n - 1] < 0) != (samples[n] < 0)) ++crossings;
    energy += static_cast<double>(samples[n]) * samples[n];
  }
  const double seconds = static_cast<double>(samples.size() - 400) / 16000;
  EXPECT_NEAR(crossings / seconds / 2, 440, 10);
  EXPECT_GT(std::sqrt(energy / (samples.size() - 400)), 100);
}

}  // namespace
}  // namespace tolv::app
