/*
 * Turns the system input into a stream of converted PCM chunks. Starting checks permission,
 * selects the device, reads its format and builds a converter before it opens a delivery session
 * and installs the tap. From then on the tap copies whole frames, and the delivery queue runs the
 * conversion and calls the consumer. Stopping goes in a fixed order: close the session, take down
 * the tap and the engine, then wait for the queue. A non-null `captureSession_` marks that there
 * is something to tear down, even before `isRunning_` is set.
 */
#include "TolvType/Voice/audio_capture.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "Platform/Audio/audio_converter.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Foundation/log.h"
#include "TolvType/Voice/audio_input_devices.h"

namespace tolv::app {
namespace {

using core::L10n;
using core::Log;

// A rate as a decimal with at least one fractional digit: 44100 gives
// "44100.0".
std::string rateText(double rate) {
  char text[64];
  const auto written = std::to_chars(std::begin(text), std::end(text), rate);
  std::string result(text, written.ptr);
  // The shortest form of a whole number has no point, so one is added; 100000 comes out as "1e+05"
  // and stays so, as do nan and inf.
  if (result.find_first_of(".eni") == std::string::npos) result += ".0";
  return result;
}

}  // namespace

std::string AudioCapture::CaptureError::description() const {
  switch (kind) {
    case Kind::converterUnavailable:
      return L10n::t("voice.err.converter", detail);
    case Kind::engineStart:
      return L10n::t("voice.err.start", detail);
    case Kind::permissionDenied:
      return L10n::t("voice.err.noMicPermission");
    case Kind::noInputDevice:
      return L10n::t("voice.err.noDevice");
  }
  return {};
}

void AudioCapture::requestAuthorization(std::function<void(bool granted)> completion,
                                        platform::AudioSystem& system, platform::Scheduler& mainQueue) {
  switch (system.microphoneAccess()) {
    case platform::MicrophoneAccess::authorized:
      completion(true);
      return;
    case platform::MicrophoneAccess::denied:
    case platform::MicrophoneAccess::restricted:
      completion(false);
      return;
    case platform::MicrophoneAccess::notDetermined:
      break;
  }
  // The reply is posted rather than run in place; `mainQueue` is held by reference, so it must
  // outlive the request.
  system.requestMicrophoneAccess([&mainQueue, completion = std::move(completion)](bool granted) {
    mainQueue.post([completion, granted] { completion(granted); });
  });
}

AudioCapture::AudioCapture(platform::AudioSystem& system)
    : system_(system), engine_(system.makeEngine()), delivery_(std::make_shared<CapturePCMDelivery>()) {}

AudioCapture::~AudioCapture() { stop(false); }

core::Result<void, AudioCapture::CaptureError> AudioCapture::start(
    std::optional<std::string_view> deviceUID) {
  using Kind = CaptureError::Kind;
  if (isRunning_) return {};
  if (system_.microphoneAccess() != platform::MicrophoneAccess::authorized) {
    return CaptureError{Kind::permissionDenied, {}};
  }
  selectInput(deviceUID);

  const platform::AudioFormat input = engine_->inputFormat();
  // Written as a negated comparison so that a NaN rate is refused along with zero and negative
  // ones.
  if (!(input.sampleRate > 0) || input.channelCount == 0) return CaptureError{Kind::noInputDevice, {}};
  std::shared_ptr<platform::AudioConverter> converter = platform::AudioConverter::make(input, kOutputRate);
  if (converter == nullptr) {
    return CaptureError{
        Kind::converterUnavailable,
        rateText(input.sampleRate) + "Hz/" + std::to_string(input.channelCount) + "ch → 16kHz/1ch"};
  }

  // Every check has passed: only now is anything installed.
  const auto session = delivery_->open();
  captureSession_ = session;
  converter_ = converter;
  // Copies the consumer, so `setOnPCM` during a capture leaves this one alone; with no consumer
  // set, chunks are just dropped.
  emit_ = [onPCM = onPCM_](std::span<const std::byte> chunk) {
    if (onPCM) onPCM(chunk);
  };
  const int frameBytes = input.bytesPerFrame();
  // The first argument is a tenth of a second in frames, 4800 at 48000 Hz. The tap's lambda holds
  // shared pointers and copies, not `this`.
  engine_->installTap(
      static_cast<int>(input.sampleRate / 10), input,
      [delivery = delivery_, session, converter, emit = emit_,
       frameBytes](std::span<const std::byte> frames) {
        delivery->submit(
            session,
            [&]() -> std::optional<CapturePCMDelivery::Conversion> {
              // The engine reuses its buffer once the tap returns.
              const std::size_t whole = frames.size() - frames.size() % static_cast<std::size_t>(frameBytes);
              // With 4-byte frames, 4098 bytes are cut to 4096; fewer than 4 leave nothing to
              // queue.
              if (whole == 0) return std::nullopt;
              auto copy = std::make_shared<CapturePCMDelivery::Chunk>(frames.begin(), frames.begin() + whole);
              return [copy, converter] { return convertPCM(*copy, *converter); };
            },
            emit);
      });
  // `stop` goes by `captureSession_`, so it takes the tap down here although `isRunning_` is still
  // false.
  if (auto failure = engine_->start()) {
    stop(false);
    return CaptureError{Kind::engineStart, *failure};
  }
  isRunning_ = true;
  return {};
}

void AudioCapture::selectInput(std::optional<std::string_view> deviceUID) {
  // The engine keeps its input from one capture to the next, so the default
  // is chosen explicitly too.
  const auto device = deviceUID ? AudioInputDevices::deviceID(*deviceUID, system_) : std::nullopt;
  if (!device) {
    (void)engine_->setInputDevice(std::nullopt);
    return;
  }
  if (const int status = engine_->setInputDevice(*device); status != 0) {
    Log::info(Log::Category::panel, "指定麦克风失败(OSStatus=" + std::to_string(status) + "),回落系统默认");
    (void)engine_->setInputDevice(std::nullopt);
  }
}

void AudioCapture::stop(bool deliverPending) {
  if (captureSession_ == nullptr) return;
  // The resampler holds back the last few milliseconds until the input ends.
  auto remainder = [converter = converter_] { return chunkOf(converter->flush()); };
  // Closing comes before the tap is removed, so a buffer arriving in between is refused and the
  // flush stays behind every accepted buffer.
  const auto ending = delivery_->end(captureSession_, deliverPending, remainder, emit_);
  engine_->removeTap();
  engine_->stop();
  ending.wait();
  captureSession_.reset();
  converter_.reset();
  emit_ = nullptr;
  isRunning_ = false;
}

std::optional<CapturePCMDelivery::Chunk> AudioCapture::convertPCM(std::span<const std::byte> buffer,
                                                                  platform::AudioConverter& converter) {
  return chunkOf(converter.convert(buffer));
}

std::optional<CapturePCMDelivery::Chunk> AudioCapture::chunkOf(
    std::optional<std::vector<std::int16_t>> samples) {
  // An empty result becomes none, so the consumer is not called with an empty chunk.
  if (!samples || samples->empty()) return std::nullopt;
  // The machine's order, which is little-endian on every supported system.
  CapturePCMDelivery::Chunk chunk(samples->size() * sizeof(std::int16_t));
  std::memcpy(chunk.data(), samples->data(), chunk.size());
  return chunk;
}

}  // namespace tolv::app
