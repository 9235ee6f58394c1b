// The computer's audio through Qt Multimedia: the sound server's inputs, and
// a QAudioSource in push mode as the engine, whose writes are the tap.
#include <map>
#include <mutex>
#include <utility>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QByteArray>
#include <QIODevice>
#include <QMediaDevices>

#include "Platform/Audio/audio_engine.h"

namespace tolv::platform {
namespace {

// The status of a device switch to a device that has gone since it was
// listed.
constexpr int kDeviceGone = -1;

// Numbers for Qt's device ids, handed out on first sight and kept for the
// process's life, so a number stays valid while its device stays attached.
AudioDeviceId deviceNumber(const QByteArray& uid) {
  // The map is shared by every caller in the process, so lookup and insertion happen under one
  // lock.
  static std::mutex mutex;
  static std::map<QByteArray, AudioDeviceId> numbers;
  std::lock_guard lock(mutex);
  // The new number is worked out before the insertion: the first id gets 1, the second 2. An id
  // seen before keeps its number, because try_emplace leaves an existing entry alone. Entries are
  // not erased, so no number passes on to another device.
  return numbers.try_emplace(uid, static_cast<AudioDeviceId>(numbers.size() + 1)).first->second;
}

// A format without a counterpart becomes unknown; its frame size is then 0, which
// AudioConverter::make() refuses.
AudioSampleFormat sampleFormat(QAudioFormat::SampleFormat format) {
  switch (format) {
    case QAudioFormat::UInt8:
      return AudioSampleFormat::uint8;
    case QAudioFormat::Int16:
      return AudioSampleFormat::int16;
    case QAudioFormat::Int32:
      return AudioSampleFormat::int32;
    case QAudioFormat::Float:
      return AudioSampleFormat::float32;
    default:
      return AudioSampleFormat::unknown;
  }
}

// The reverse of sampleFormat(), used when start() hands the tap's format to Qt.
QAudioFormat::SampleFormat qtSampleFormat(AudioSampleFormat format) {
  switch (format) {
    case AudioSampleFormat::uint8:
      return QAudioFormat::UInt8;
    case AudioSampleFormat::int16:
      return QAudioFormat::Int16;
    case AudioSampleFormat::int32:
      return QAudioFormat::Int32;
    case AudioSampleFormat::float32:
      return QAudioFormat::Float;
    case AudioSampleFormat::unknown:
      break;
  }
  return QAudioFormat::Unknown;
}

std::string errorText(QAudio::Error error) {
  switch (error) {
    case QAudio::OpenError:
      return "The audio input could not be opened";
    case QAudio::IOError:
      return "The audio input could not be read";
    case QAudio::UnderrunError:
      return "The audio input ran short of data";
    case QAudio::FatalError:
      return "The audio input is not usable";
    case QAudio::NoError:
      break;
  }
  return {};
}

// What the source writes reaches the tap in whole frames.
class TapDevice final : public QIODevice {
 public:
  // `frameBytes` must be above 0, since writeData() takes a remainder by it.
  TapDevice(int frameBytes, AudioEngine::TapBlock block)
      : frameBytes_(frameBytes), block_(std::move(block)) {}

  // Takes the lock that writeData() holds while it runs the block, so this waits for a running
  // call and no later write reaches the block. The mutex is not recursive: a tap block must not
  // remove its own tap.
  void detach() {
    std::lock_guard lock(mutex_);
    block_ = nullptr;
  }

 protected:
  // The device is for writing only; -1 tells QIODevice that there is nothing to read.
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override {
    std::lock_guard lock(mutex_);
    partial_.append(data, length);
    // Only whole frames go out. With frames of 4 bytes and 10 bytes gathered, 8 are passed on and
    // 2 wait for the next write.
    const qsizetype whole = partial_.size() - partial_.size() % frameBytes_;
    if (whole > 0 && block_) {
      block_(std::span(reinterpret_cast<const std::byte*>(partial_.constData()),
                       static_cast<std::size_t>(whole)));
    }
    // Runs even after detach(), so at most a part of one frame stays behind and the buffer does
    // not grow while the source goes on writing.
    partial_.remove(0, whole);
    // All bytes count as written, because the rest of a cut frame is kept in `partial_`.
    return length;
  }

 private:
  const int frameBytes_;
  std::mutex mutex_;  // the source may write from its own thread
  AudioEngine::TapBlock block_;
  QByteArray partial_;
};

class QtAudioEngine final : public AudioEngine {
 public:
  // The source holds a plain pointer to the tap, so it is stopped before any member goes away.
  ~QtAudioEngine() override { stop(); }

  int setInputDevice(std::optional<AudioDeviceId> device) override {
    if (!device) {
      // A null device makes input() ask for the system default.
      device_ = QAudioDevice();
      return 0;
    }
    // The list is read afresh, so a device that has gone is not found and `device_` keeps its
    // earlier value.
    for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
      if (deviceNumber(input.id()) == *device) {
        device_ = input;
        return 0;
      }
    }
    return kDeviceGone;
  }

  AudioFormat inputFormat() const override {
    const QAudioDevice device = input();
    // The default format has a rate of 0 and no channels, which is how callers learn that there is
    // no input.
    if (device.isNull()) return {};
    const QAudioFormat format = device.preferredFormat();
    return {static_cast<double>(format.sampleRate()), format.channelCount(),
            sampleFormat(format.sampleFormat())};
  }

  void installTap(int bufferFrames, AudioFormat format, TapBlock block) override {
    // The old block is silenced before its device is replaced. A new tap gets data only from the
    // next start(), which is where a source is given its pointer.
    removeTap();
    tapFrames_ = bufferFrames;
    tapFormat_ = format;
    tap_ = std::make_unique<TapDevice>(format.bytesPerFrame(), std::move(block));
    // QIODevice refuses writes until it is open.
    tap_->open(QIODevice::WriteOnly);
  }

  void removeTap() override {
    // The device object itself stays, since a running source may still write into it; those writes
    // are then dropped.
    if (tap_) tap_->detach();
  }

  std::optional<std::string> start() override {
    const QAudioDevice device = input();
    if (device.isNull() || !tap_) return errorText(QAudio::OpenError);
    // The source records in the tap's format, not the device's preferred one, so the bytes match
    // the frame size the tap was built with. The rate is cut to a whole number.
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(tapFormat_.sampleRate));
    format.setChannelCount(tapFormat_.channelCount);
    format.setSampleFormat(qtSampleFormat(tapFormat_.sampleFormat));
    source_ = std::make_unique<QAudioSource>(device, format);
    // Qt takes the size in bytes and heeds it only before the start: 1024 frames of 16-bit stereo
    // make 1024 * 4 = 4096.
    source_->setBufferSize(static_cast<qsizetype>(tapFrames_) * tapFormat_.bytesPerFrame());
    source_->start(tap_.get());
    // The error is copied out before stop() destroys the source that reports it.
    if (const QAudio::Error error = source_->error(); error != QAudio::NoError) {
      stop();
      return errorText(error);
    }
    return std::nullopt;
  }

  // Does nothing without a source, so it may be called twice or before any start().
  void stop() override {
    if (source_) source_->stop();
    source_.reset();
  }

 private:
  // The default is looked up on each call, so a changed system default counts from the next
  // start().
  QAudioDevice input() const { return device_.isNull() ? QMediaDevices::defaultAudioInput() : device_; }

  QAudioDevice device_;  // null: the system default
  int tapFrames_ = 0;
  AudioFormat tapFormat_;
  std::unique_ptr<TapDevice> tap_;
  std::unique_ptr<QAudioSource> source_;  // declared last: stops writing into the tap first
};

class QtAudioSystem final : public AudioSystem {
 public:
  // The sound server lets every program of the user's session record.
  MicrophoneAccess microphoneAccess() const override { return MicrophoneAccess::authorized; }
  // Answers at once, on the caller's thread, before this returns.
  void requestMicrophoneAccess(std::function<void(bool granted)> answer) override { answer(true); }

  std::vector<AudioDeviceRecord> devices() const override {
    std::vector<AudioDeviceRecord> records;
    for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
      const QString name = input.description();
      // Uses the same numbering as setInputDevice(), so an id from this list can be handed back
      // there. An empty description becomes no name.
      records.push_back({deviceNumber(input.id()), input.id().toStdString(),
                         name.isEmpty() ? std::nullopt : std::optional(name.toStdString()),
                         input.maximumChannelCount()});
    }
    return records;
  }

  std::unique_ptr<AudioEngine> makeEngine() override { return std::make_unique<QtAudioEngine>(); }
};

}  // namespace

AudioSystem& AudioSystem::shared() {
  static QtAudioSystem system;
  return system;
}

}  // namespace tolv::platform
