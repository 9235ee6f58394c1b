/*
 * Generates a sine as raw sample bytes and passes it to the installed tap block. play() builds
 * buffers on a short-lived thread and joins it, so the tap calls are over when it returns. One
 * mutex covers the tap from installation to removal, and the count of played frames carries the
 * phase from one call to the next.
 */
#include "TolvType/tests/Voice/synthetic_audio.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <thread>

namespace tolv::app::testing {

int SyntheticAudioEngine::setInputDevice(std::optional<platform::AudioDeviceId> next) {
  // A refusal leaves the previous device in place; going back to the system default (no value)
  // succeeds even with a refusal status set.
  if (next && refusedSwitchStatus != 0) return refusedSwitchStatus;
  device = next;
  return 0;
}

void SyntheticAudioEngine::installTap(int bufferFrames, platform::AudioFormat format, TapBlock block) {
  std::lock_guard lock(tapMutex_);
  tapBufferFrames = bufferFrames;
  format_ = format;
  tap_ = std::move(block);
  tapInstalled = true;
}

void SyntheticAudioEngine::removeTap() {
  {
    std::lock_guard lock(tapMutex_);
    tap_ = nullptr;
    tapInstalled = false;
  }
  // Runs after the lock is released: a hook that called play() under it would deadlock, as the
  // engine thread would wait for the mutex and play() for that thread.
  if (onRemoveTap) onRemoveTap();
}

std::optional<std::string> SyntheticAudioEngine::start() {
  // Failed starts count too.
  ++starts;
  if (startFailure) return startFailure;
  running = true;
  return std::nullopt;
}

void SyntheticAudioEngine::stop() { running = false; }

std::vector<std::byte> SyntheticAudioEngine::buffer(std::size_t frames) {
  const auto sampleBytes = static_cast<std::size_t>(format_.bytesPerSample());
  std::vector<std::byte> bytes(frames * static_cast<std::size_t>(format_.bytesPerFrame()));
  std::byte* at = bytes.data();
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const double phase =
        2 * std::numbers::pi * signal_.frequency * static_cast<double>(played_ + frame) / format_.sampleRate;
    for (int channel = 0; channel < format_.channelCount; ++channel) {
      const double value = signal_.amplitudes[static_cast<std::size_t>(channel)] * std::sin(phase);
      switch (format_.sampleFormat) {
        case platform::AudioSampleFormat::float32: {
          const auto sample = static_cast<float>(value);
          std::memcpy(at, &sample, sampleBytes);
          break;
        }
        case platform::AudioSampleFormat::int16: {
          // Full scale maps to 32767, so a peak of 0.6 gives 19660.
          const auto sample = static_cast<std::int16_t>(std::lround(value * 32767));
          std::memcpy(at, &sample, sampleBytes);
          break;
        }
        default:
          break;
      }
      at += sampleBytes;
    }
  }
  played_ += frames;
  return bytes;
}

void SyntheticAudioEngine::play(std::size_t frames, std::size_t bufferFrames) {
  std::thread engineThread([&] {
    for (std::size_t done = 0; done < frames; done += bufferFrames) {
      const auto bytes = buffer(std::min(bufferFrames, frames - done));
      // Held during the tap call, so the block must not install or remove a tap itself.
      std::lock_guard lock(tapMutex_);
      if (tap_) tap_(bytes);
    }
  });
  engineThread.join();
}

void SyntheticAudioSystem::requestMicrophoneAccess(std::function<void(bool granted)> answer) {
  std::thread([answer = std::move(answer), granted = grantOnRequest] { answer(granted); }).join();
}

std::unique_ptr<platform::AudioEngine> SyntheticAudioSystem::makeEngine() {
  auto made = std::make_unique<SyntheticAudioEngine>(format, signal);
  // Not owning: valid while the caller keeps the returned engine, and replaced by the next one
  // made.
  engine = made.get();
  return made;
}

}  // namespace tolv::app::testing
