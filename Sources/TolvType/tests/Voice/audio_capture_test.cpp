/*
 * Runs AudioCapture against a synthetic audio system and checks the 16 kHz mono 16-bit samples
 * that reach its consumer. A test sets the format, the access or the device records, starts a
 * capture, has the fake engine play frames in buffers of a given size, and stops it with or
 * without delivery of what is left. Received gathers the chunks under a mutex, because they arrive
 * on another thread than the test's. The fixture keeps one audio system and one log for a whole
 * test, so state set for one capture is still there for the next.
 */
#include "TolvType/Voice/audio_capture.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <latch>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/recording_log.h"
#include "TolvType/tests/Voice/synthetic_audio.h"

namespace tolv::app {
namespace {

using platform::AudioFormat;
using platform::AudioSampleFormat;
using platform::MicrophoneAccess;
using testing::SyntheticAudioSystem;
using Kind = AudioCapture::CaptureError::Kind;

// What a consumer received: the chunks, and whether any came on the thread
// that started the capture or after its stop returned.
struct Received {
  std::mutex mutex;
  std::vector<std::vector<std::int16_t>> chunks;
  // Taken when the struct is built, so a Received has to be created on the thread that calls
  // start.
  std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> stopped = false;
  std::atomic<int> late = 0;
  std::atomic<int> onCallerThread = 0;

  AudioCapture::PcmCallback callback() {
    return [this](std::span<const std::byte> chunk) {
      // Both checks run before the lock is taken, hence the atomic counters. The test sets
      // `stopped` once stop has returned, so a chunk that sees it true came too late.
      if (stopped) ++late;
      if (std::this_thread::get_id() == caller) ++onCallerThread;
      // Two bytes make a sample: 3200 bytes become 1600. memcpy copies them out without assuming
      // that the span is aligned for int16_t.
      std::vector<std::int16_t> samples(chunk.size() / 2);
      std::memcpy(samples.data(), chunk.data(), samples.size() * 2);
      std::lock_guard lock(mutex);
      chunks.push_back(std::move(samples));
    };
  }
  // Joins the chunks in order of arrival, so that a test can judge the stream without regard to
  // where it was cut.
  std::vector<std::int16_t> joined() {
    std::lock_guard lock(mutex);
    std::vector<std::int16_t> all;
    for (const auto& chunk : chunks) all.insert(all.end(), chunk.begin(), chunk.end());
    return all;
  }
};

// The largest distance of `samples` from the ideal sine at 16 kHz, away from
// the first and last few milliseconds, where the resampler's filter meets
// the silence before and after the recording.
double largestError(const std::vector<std::int16_t>& samples, double frequency, double amplitude) {
  // 64 samples are 4 ms at 16 kHz.
  constexpr std::size_t kEdge = 64;
  double largest = 0;
  // Adding kEdge to n, rather than taking it from size(), keeps the unsigned arithmetic from
  // wrapping on short input. With 128 samples or fewer the loop never runs and the result is 0, so
  // callers have to check the count as well.
  for (std::size_t n = kEdge; n + kEdge < samples.size(); ++n) {
    // The phase is counted from the first sample of the whole recording, so a sample lost or
    // doubled between two chunks shifts everything after it and shows as a large error.
    const double ideal =
        amplitude * 32768 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(n) / 16000);
    largest = std::max(largest, std::abs(samples[n] - ideal));
  }
  return largest;
}

class AudioCaptureTest : public ::testing::Test {
 protected:
  // The log is set through a static call and would outlast the fixture, so TearDown takes it out
  // again.
  void SetUp() override { core::Log::useSystemLog(log); }
  void TearDown() override { core::Log::useSystemLog(nullptr); }

  std::shared_ptr<core::testing::RecordingLog> log = std::make_shared<core::testing::RecordingLog>();
  SyntheticAudioSystem system;
};

TEST_F(AudioCaptureTest, StereoAt44kComesOutAsOneSeamlessMonoSineAt16k) {
  struct Case {
    const char* name;
    AudioFormat format;
    std::size_t bufferFrames;
  };
  // 1021 does not divide 44100: 43 full buffers hold 43903 frames and 197 are left, so the
  // resampler has to carry its state across uneven borders.
  const Case cases[] = {
      {"float stereo, 100 ms buffers", {44100, 2, AudioSampleFormat::float32}, 4410},
      {"float stereo, uneven buffers", {44100, 2, AudioSampleFormat::float32}, 1021},
      {"16-bit stereo at 48 kHz", {48000, 2, AudioSampleFormat::int16}, 4800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system.format = c.format;
    AudioCapture capture(system);
    Received received;
    // The consumer goes in before the start, since a running capture keeps the one it started
    // with.
    capture.setOnPCM(received.callback());
    ASSERT_TRUE(capture.start());
    // The capture asks for a tenth of a second at the input's own rate: 4410 frames at 44.1 kHz,
    // 4800 at 48 kHz. play uses its own buffer size, which may differ.
    EXPECT_EQ(system.engine->tapBufferFrames, static_cast<int>(c.format.sampleRate / 10));

    // One second.
    system.engine->play(static_cast<std::size_t>(c.format.sampleRate), c.bufferFrames);
    capture.stop(true);
    received.stopped = true;

    const auto samples = received.joined();
    // One second gives 16000 samples whatever the input rate; a remainder lost at the stop would
    // make it fewer.
    EXPECT_EQ(samples.size(), 16000u);
    // The channels mixed evenly: (0.6 + 0.2) / 2.
    EXPECT_LT(largestError(samples, 440, 0.4), 0.002 * 32768);
    EXPECT_EQ(received.late, 0);
    EXPECT_EQ(received.onCallerThread, 0);
    // At most one chunk per buffer, and the remainder at the stop.
    const auto buffers =
        (static_cast<std::size_t>(c.format.sampleRate) + c.bufferFrames - 1) / c.bufferFrames;
    // The division rounds up: 44100 frames in buffers of 1021 make 44 buffers, so 45 chunks are
    // the limit.
    EXPECT_LE(received.chunks.size(), buffers + 1);
    EXPECT_FALSE(capture.isRunning());
    EXPECT_FALSE(system.engine->tapInstalled);
    EXPECT_FALSE(system.engine->running);
  }
}

TEST_F(AudioCaptureTest, StopWithoutDeliveryDropsWhatWasNotDeliveredAndCallsNothingAfterwards) {
  AudioCapture capture(system);
  std::latch entered(1);
  // Opened when the stop removes the tap. It stays open from then on, so a later call would not
  // block but be counted.
  std::latch release(1);
  std::atomic<int> calls = 0;
  std::atomic<bool> stopped = false;
  std::atomic<int> late = 0;
  capture.setOnPCM([&](std::span<const std::byte>) {
    if (stopped) ++late;
    // The latch has a count of one, so only the first call may count it down.
    if (++calls == 1) entered.count_down();
    release.wait();
  });
  ASSERT_TRUE(capture.start());
  // The first chunk holds the queue until the stop has cancelled the rest.
  system.engine->onRemoveTap = [&] { release.count_down(); };
  system.engine->play(44100, 4410);
  // Without this wait the stop could cancel the first chunk too, and `calls` would be 0 instead of
  // 1.
  entered.wait();
  capture.stop(false);
  stopped = true;
  EXPECT_EQ(calls, 1);

  // A new capture right away: the old one's chunks never reach it.
  Received next;
  capture.setOnPCM(next.callback());
  // The latch is already at zero and must not be counted down again, so the hook has to go before
  // the second capture removes its tap.
  system.engine->onRemoveTap = nullptr;
  ASSERT_TRUE(capture.start());
  system.engine->play(4410, 4410);
  capture.stop(true);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(late, 0);
  // 100 ms of the continuing sine, and nothing of the first second.
  EXPECT_EQ(next.joined().size(), 1600u);
}

TEST_F(AudioCaptureTest, StartWhileRunningAndStopWhileIdleChangeNothing) {
  AudioCapture capture(system);
  // Neither kind of stop needs a start before it.
  capture.stop(true);
  capture.stop(false);
  Received received;
  capture.setOnPCM(received.callback());
  ASSERT_TRUE(capture.start());
  // A second start keeps the running capture (and its consumer).
  capture.setOnPCM(nullptr);
  // The start reports success although the UID matches no device, because the capture already
  // runs; the engine's count of starts stays at 1.
  ASSERT_TRUE(capture.start("missing"));
  EXPECT_EQ(system.engine->starts, 1);
  system.engine->play(4410, 4410);
  capture.stop(true);
  EXPECT_EQ(received.joined().size(), 1600u);
  // The remainder went out with the first stop, so a second one adds no samples.
  capture.stop(true);
  EXPECT_EQ(received.joined().size(), 1600u);
}

TEST_F(AudioCaptureTest, ReleasingARunningCaptureStopsItWithoutDelivering) {
  // Declared outside the block so that it outlives the capture, whose callback points to it.
  Received received;
  {
    AudioCapture capture(system);
    capture.setOnPCM(received.callback());
    ASSERT_TRUE(capture.start());
    // One buffer makes at most one chunk. Whether it arrives before the capture is destroyed
    // depends on timing, so both 0 and 1 are accepted below.
    system.engine->play(4410, 4410);
  }
  // Whatever was delivered came before the release returned; no remainder.
  EXPECT_LE(received.chunks.size(), 1u);
}

TEST_F(AudioCaptureTest, FailuresLeaveNothingInstalledAndSayWhy) {
  struct Case {
    const char* name;
    MicrophoneAccess access;
    AudioFormat format;
    std::optional<std::string> startFailure;
    AudioCapture::CaptureError error;
    // Null where the text is not checked, only the kind and detail of the error.
    const char* english;
  };
  const AudioFormat stereo{44100, 2, AudioSampleFormat::float32};
  // The error's detail gives the rate with one decimal: 44100 becomes "44100.0Hz" and 22050.5
  // stays "22050.5Hz".
  const Case cases[] = {
      {"not yet asked",
       MicrophoneAccess::notDetermined,
       stereo,
       {},
       {Kind::permissionDenied, {}},
       "No microphone permission. Allow TolvType under Settings → Privacy → Microphone."},
      {"denied", MicrophoneAccess::denied, stereo, {}, {Kind::permissionDenied, {}}, nullptr},
      {"restricted", MicrophoneAccess::restricted, stereo, {}, {Kind::permissionDenied, {}}, nullptr},
      {"no rate",
       MicrophoneAccess::authorized,
       {0, 2, AudioSampleFormat::float32},
       {},
       {Kind::noInputDevice, {}},
       "No recording device found"},
      {"no channels",
       MicrophoneAccess::authorized,
       {44100, 0, AudioSampleFormat::float32},
       {},
       {Kind::noInputDevice, {}},
       nullptr},
      {"unknown samples",
       MicrophoneAccess::authorized,
       {44100, 2, AudioSampleFormat::unknown},
       {},
       {Kind::converterUnavailable, "44100.0Hz/2ch → 16kHz/1ch"},
       "Can't process the recording: 44100.0Hz/2ch → 16kHz/1ch"},
      {"fractional rate",
       MicrophoneAccess::authorized,
       {22050.5, 1, AudioSampleFormat::unknown},
       {},
       {Kind::converterUnavailable, "22050.5Hz/1ch → 16kHz/1ch"},
       nullptr},
      {"engine refuses",
       MicrophoneAccess::authorized,
       stereo,
       "device busy",
       {Kind::engineStart, "device busy"},
       "Could not start recording: device busy"},
  };
  // description() follows the interface language, so the table's English texts need this; zh is
  // set again after the loop.
  core::L10n::apply(core::UiLanguage::en);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system.access = c.access;
    system.format = c.format;
    AudioCapture capture(system);
    Received received;
    capture.setOnPCM(received.callback());
    system.engine->startFailure = c.startFailure;
    const auto started = capture.start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), c.error);
    if (c.english != nullptr) {
      EXPECT_EQ(started.error().description(), c.english);
    }
    EXPECT_FALSE(capture.isRunning());
    EXPECT_FALSE(system.engine->tapInstalled);
    EXPECT_FALSE(system.engine->running);

    // Nothing is left over: once the cause is gone, the capture starts.
    system.engine->startFailure.reset();
    // Only the "engine refuses" row gets here, as the other rows' cause lies in the access or
    // format, which stay as they are. The consumer set before the failed start still receives the
    // samples.
    if (c.access == MicrophoneAccess::authorized && c.format == stereo) {
      ASSERT_TRUE(capture.start());
      system.engine->play(4410, 4410);
      capture.stop(true);
      EXPECT_EQ(received.joined().size(), 1600u);
    }
  }
  core::L10n::apply(core::UiLanguage::zh);
  EXPECT_EQ((AudioCapture::CaptureError{Kind::engineStart, "x"}.description()), "录音启动失败:x");
}

TEST_F(AudioCaptureTest, RecordsFromTheChosenMicrophoneAndFallsBackToTheDefault) {
  // Each record holds the id, the UID, the name and the number of input channels.
  system.records = {{7, "usb-mic", "USB", 1}, {9, "Headset", "Headset", 2}};
  AudioCapture capture(system);
  // Reads the engine's device while the capture still runs. No value means that the system default
  // is in use.
  auto recordFrom = [&](std::optional<std::string_view> uid) {
    EXPECT_TRUE(capture.start(uid));
    const auto device = system.engine->device;
    capture.stop(false);
    return device;
  };
  EXPECT_EQ(recordFrom("usb-mic"), 7u);
  // The default is chosen again rather than kept from the last capture.
  EXPECT_EQ(recordFrom(std::nullopt), std::nullopt);
  EXPECT_EQ(recordFrom("Headset"), 9u);
  EXPECT_EQ(recordFrom(""), std::nullopt);
  // UIDs are compared exactly, so a different case falls back to the default. Like the empty UID
  // before it, this leaves no log entry.
  EXPECT_EQ(recordFrom("headset"), std::nullopt);
  EXPECT_TRUE(log->take().empty());

  // A switch the system refuses is logged once and records from the default.
  system.engine->refusedSwitchStatus = -10851;
  EXPECT_EQ(recordFrom("usb-mic"), std::nullopt);
  EXPECT_EQ(log->take(), std::vector<std::string>{"指定麦克风失败(OSStatus=-10851),回落系统默认"});
}

TEST_F(AudioCaptureTest, AuthorizationAnswersAtOnceWhenDecidedAndOnTheMainQueueWhenAsked) {
  platform::ManualScheduler mainQueue;
  std::vector<bool> answers;
  auto ask = [&] {
    // `answers` grows inside the call for a decided access, but only when the queue runs for an
    // undecided one.
    AudioCapture::requestAuthorization([&](bool granted) { answers.push_back(granted); }, system, mainQueue);
  };

  system.access = MicrophoneAccess::authorized;
  ask();
  system.access = MicrophoneAccess::denied;
  ask();
  system.access = MicrophoneAccess::restricted;
  ask();
  EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));

  system.access = MicrophoneAccess::notDetermined;
  system.grantOnRequest = true;
  ask();
  system.grantOnRequest = false;
  ask();
  // Two requests wait in the queue, and neither has been answered yet.
  EXPECT_EQ(answers.size(), 3u);
  EXPECT_EQ(mainQueue.runPending(), 2);
  // Each request keeps its own result: the first stays granted although grantOnRequest was false
  // by the time the queue ran.
  EXPECT_EQ(answers, (std::vector<bool>{true, false, false, true, false}));
}

}  // namespace
}  // namespace tolv::app
