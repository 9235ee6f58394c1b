#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Audio/audio_engine.h"

namespace tolv::app::testing {

// A sine per channel (same frequency and phase, amplitudes per channel), the
// signal the synthetic engines record.
struct SineSignal {
  double frequency = 440;
  std::vector<double> amplitudes{0.6, 0.2};  // full scale 1
};

// An input engine that records a generated sine: `play` hands buffers to the
// tap from a thread of its own, as a real engine's callbacks come, and
// returns once they have been handed over.
class SyntheticAudioEngine final : public platform::AudioEngine {
 public:
  SyntheticAudioEngine(platform::AudioFormat format, SineSignal signal) : format_(format), signal_(signal) {}

  int setInputDevice(std::optional<platform::AudioDeviceId> device) override;
  platform::AudioFormat inputFormat() const override { return format_; }
  void installTap(int bufferFrames, platform::AudioFormat format, TapBlock block) override;
  void removeTap() override;
  std::optional<std::string> start() override;
  void stop() override;

  // Plays `frames` frames of the signal, continuing where the last call
  // stopped, in buffers of `bufferFrames` (the last may be shorter).
  void play(std::size_t frames, std::size_t bufferFrames);

  // What the test sets.
  int refusedSwitchStatus = 0;              // non-zero: switching to a device fails with it
  std::optional<std::string> startFailure;  // start fails with this description
  std::function<void()> onRemoveTap;        // runs inside removeTap

  // What the capture did.
  std::optional<platform::AudioDeviceId> device;  // none: the system default
  int tapBufferFrames = 0;
  bool tapInstalled = false;
  bool running = false;
  int starts = 0;

 private:
  std::vector<std::byte> buffer(std::size_t frames);

  platform::AudioFormat format_;
  SineSignal signal_;
  std::size_t played_ = 0;
  std::mutex tapMutex_;  // removeTap waits for a buffer being handed over
  TapBlock tap_;
};

// An audio system whose devices, permission and input format the test sets.
class SyntheticAudioSystem final : public platform::AudioSystem {
 public:
  platform::MicrophoneAccess microphoneAccess() const override { return access; }
  // Answers with `grantOnRequest` from another thread.
  void requestMicrophoneAccess(std::function<void(bool granted)> answer) override;
  std::vector<platform::AudioDeviceRecord> devices() const override { return records; }
  std::unique_ptr<platform::AudioEngine> makeEngine() override;

  platform::MicrophoneAccess access = platform::MicrophoneAccess::authorized;
  bool grantOnRequest = true;
  std::vector<platform::AudioDeviceRecord> records;
  platform::AudioFormat format{44100, 2, platform::AudioSampleFormat::float32};
  SineSignal signal;
  // The engine the last made capture owns.
  SyntheticAudioEngine* engine = nullptr;
};

}  // namespace tolv::app::testing
