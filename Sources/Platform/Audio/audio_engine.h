#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolv::platform {

enum class AudioSampleFormat : std::uint8_t { unknown, uint8, int16, int32, float32 };

// The shape of interleaved PCM audio.
struct AudioFormat {
  double sampleRate = 0;  // frames per second
  int channelCount = 0;
  AudioSampleFormat sampleFormat = AudioSampleFormat::unknown;

  // 0 for an unknown sample format.
  int bytesPerSample() const;
  int bytesPerFrame() const { return bytesPerSample() * channelCount; }
  bool operator==(const AudioFormat&) const = default;
};

// The system's number of an attached audio device, valid while it stays
// attached.
using AudioDeviceId = std::uint32_t;

// An audio device as the system describes it, before anyone judges it.
struct AudioDeviceRecord {
  AudioDeviceId id = 0;
  std::string uid;                  // persistent across attachments; may be empty
  std::optional<std::string> name;  // none when the system has none
  int inputChannels = 0;
  bool operator==(const AudioDeviceRecord&) const = default;
};

enum class MicrophoneAccess : std::uint8_t { notDetermined, restricted, denied, authorized };

// The microphone as one input with a tap on it. One consumer drives it from
// one thread; only the tap block runs elsewhere.
class AudioEngine {
 public:
  // Receives each captured buffer, whole interleaved frames in the tap's
  // format, on the engine's own thread; the bytes are valid during the call
  // only.
  using TapBlock = std::function<void(std::span<const std::byte> frames)>;

  virtual ~AudioEngine() = default;

  // Records from `device` (none: the system default input) from the next
  // start on; 0 on success, else the system's non-zero status, and the input
  // stays as it was.
  virtual int setInputDevice(std::optional<AudioDeviceId> device) = 0;
  // What the input delivers; a sample rate of 0 or no channels when there is
  // no input device.
  virtual AudioFormat inputFormat() const = 0;
  // `bufferFrames` is a hint: the system chooses the size of each buffer.
  virtual void installTap(int bufferFrames, AudioFormat format, TapBlock block) = 0;
  // Once this returns, the tap block is not called again.
  virtual void removeTap() = 0;
  // Prepares and starts the input; the system's description of a failure.
  virtual std::optional<std::string> start() = 0;
  virtual void stop() = 0;
};

// The computer's audio: its input devices, the permission to record and the
// engines that record.
class AudioSystem {
 public:
  virtual ~AudioSystem() = default;

  // The process's, over Qt Multimedia.
  static AudioSystem& shared();

  virtual MicrophoneAccess microphoneAccess() const = 0;
  // Asks the user; `answer` runs once, on any thread.
  virtual void requestMicrophoneAccess(std::function<void(bool granted)> answer) = 0;
  // Every audio device in the system's order; empty when the list cannot be
  // read.
  virtual std::vector<AudioDeviceRecord> devices() const = 0;
  // An engine on the system default input.
  virtual std::unique_ptr<AudioEngine> makeEngine() = 0;
};

}  // namespace tolv::platform
