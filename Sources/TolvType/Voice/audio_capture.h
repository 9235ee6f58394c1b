#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Audio/audio_engine.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Base/result.h"
#include "TolvType/Voice/capture_pcm_delivery.h"

namespace tolv::platform {
class AudioConverter;
}  // namespace tolv::platform

namespace tolv::app {

// Records the microphone and hands it, converted to 16 kHz mono signed 16-bit
// PCM (little-endian, no header), to one consumer, chunk by chunk in capture
// order, on a delivery queue of its own. One engine buffer gives at most one
// chunk. `start`, `stop` and the destructor are called from one thread, the
// consumer's.
class AudioCapture {
 public:
  using PcmCallback = std::function<void(std::span<const std::byte> chunk)>;

  static constexpr double kOutputRate = 16000;

  // Why a capture could not start; `description` is the text shown to the
  // user, in the current interface language.
  struct CaptureError {
    enum class Kind { converterUnavailable, engineStart, permissionDenied, noInputDevice };
    Kind kind;
    std::string detail;  // converterUnavailable and engineStart

    std::string description() const;
    bool operator==(const CaptureError&) const = default;
  };

  // Asks for the microphone when the user has not decided yet. Decided:
  // `completion` runs at once on this thread; otherwise it runs on
  // `mainQueue` with the user's answer.
  static void requestAuthorization(std::function<void(bool granted)> completion,
                                   platform::AudioSystem& system = platform::AudioSystem::shared(),
                                   platform::Scheduler& mainQueue = platform::QtScheduler::main());

  // Idle, with an engine of its own for its whole life.
  explicit AudioCapture(platform::AudioSystem& system = platform::AudioSystem::shared());
  // Stops without delivering what is still queued.
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // The consumer, called on the delivery queue; read by `start`, so a change
  // takes effect at the next start. It must never wait for the thread that
  // calls `stop`.
  void setOnPCM(PcmCallback onPCM) { onPCM_ = std::move(onPCM); }
  bool isRunning() const { return isRunning_; }

  // Records from the device with `deviceUID` (none, empty or not attached:
  // the system default input). Does nothing while running. Never asks for
  // permission: callers ask first with `requestAuthorization`.
  core::Result<void, CaptureError> start(std::optional<std::string_view> deviceUID = std::nullopt);
  // Stops recording and returns once the delivery queue is done with this
  // capture, so the capture's last `onPCM` call has happened. With
  // `deliverPending` everything recorded before the stop is still delivered;
  // without it what was not delivered yet is dropped. Does nothing while
  // idle.
  void stop(bool deliverPending);

 private:
  // The chunk of one buffer (a private copy of the engine's), converted.
  static std::optional<CapturePCMDelivery::Chunk> convertPCM(std::span<const std::byte> buffer,
                                                             platform::AudioConverter& converter);
  static std::optional<CapturePCMDelivery::Chunk> chunkOf(std::optional<std::vector<std::int16_t>> samples);
  void selectInput(std::optional<std::string_view> deviceUID);

  platform::AudioSystem& system_;
  std::unique_ptr<platform::AudioEngine> engine_;
  std::shared_ptr<CapturePCMDelivery> delivery_;
  std::shared_ptr<CapturePCMDelivery::Session> captureSession_;
  // The running capture's converter and consumer, for the remainder that
  // only a delivering stop releases.
  std::shared_ptr<platform::AudioConverter> converter_;
  CapturePCMDelivery::Emit emit_;
  bool isRunning_ = false;
  PcmCallback onPCM_;
};

}  // namespace tolv::app
