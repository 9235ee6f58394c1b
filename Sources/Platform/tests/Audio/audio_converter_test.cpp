/*
 * Checks the conversion of microphone audio to 16-bit mono: sample scaling, channel mixing, output
 * length across buffers and refused formats. Most value checks keep the rate unchanged, so that
 * the expected samples can be written down exactly. A converter is used in one order, convert any
 * number of times and then flush once; after that both calls give none.
 */
#include "Platform/Audio/audio_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

template <class T>
std::vector<std::byte> bytesOf(const std::vector<T>& samples) {
  // Copies the samples in the machine's own byte order, so T must be trivially copyable.
  std::vector<std::byte> bytes(samples.size() * sizeof(T));
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// The whole output of `input` (converted in one buffer) at the input's rate.
std::vector<std::int16_t> passedThrough(AudioFormat format, const std::vector<std::byte>& input) {
  const auto converter = AudioConverter::make(format, format.sampleRate);
  EXPECT_NE(converter, nullptr);
  // A fatal assertion cannot be used in a function that returns a value, so the null case leaves
  // by hand.
  if (converter == nullptr) return {};
  auto output = converter->convert(input).value();
  // The end of the output may come only with flush, so both parts are joined before comparing.
  const auto rest = converter->flush().value();
  output.insert(output.end(), rest.begin(), rest.end());
  EXPECT_FALSE(converter->convert(input));
  EXPECT_FALSE(converter->flush());
  return output;
}

TEST(AudioConverter, ReadsEverySampleFormatAtFullScale) {
  const std::vector<std::int16_t> expected{16384, -16384, 0, 32767, -32768};
  EXPECT_EQ(passedThrough({16000, 1, AudioSampleFormat::int16}, bytesOf(expected)), expected);
  // Unsigned samples are centred on 128 and scaled by 256: 192 gives (192 - 128) * 256 = 16384,
  // and 255 gives 127 * 256 = 32512, which is why the top falls short of 32767.
  EXPECT_EQ(passedThrough({16000, 1, AudioSampleFormat::uint8},
                          bytesOf(std::vector<std::uint8_t>{192, 64, 128, 255, 0})),
            (std::vector<std::int16_t>{16384, -16384, 0, 32512, -32768}));
  EXPECT_EQ(passedThrough({16000, 1, AudioSampleFormat::int32},
                          bytesOf(std::vector<std::int32_t>{1 << 30, -(1 << 30), 0,
                                                            std::numeric_limits<std::int32_t>::max(),
                                                            std::numeric_limits<std::int32_t>::min()})),
            expected);
  // Beyond full scale is clipped; what is not a number counts as silence.
  EXPECT_EQ(passedThrough({16000, 1, AudioSampleFormat::float32},
                          bytesOf(std::vector<float>{0.5f, -0.5f, std::numeric_limits<float>::quiet_NaN(),
                                                     1.5f, -std::numeric_limits<float>::infinity(), 0.25f})),
            (std::vector<std::int16_t>{16384, -16384, 0, 32767, -32768, 8192}));
}

TEST(AudioConverter, MixesTheChannelsEvenlyAndIgnoresATrailingPartialFrame) {
  // Three frames of two 16-bit channels, and one byte of a fourth.
  auto input = bytesOf(std::vector<std::int16_t>{1000, 3000, -2000, 0, 32767, 32767});
  // Now 13 bytes at 4 a frame: three whole frames and one byte left over. The first frame mixes to
  // (1000 + 3000) / 2 = 2000.
  input.push_back(std::byte{0x7f});
  EXPECT_EQ(passedThrough({16000, 2, AudioSampleFormat::int16}, input),
            (std::vector<std::int16_t>{2000, -1000, 32767}));
  const auto converter = AudioConverter::make({16000, 2, AudioSampleFormat::int16}, 16000);
  // Three bytes are less than one frame; the result is an empty output, not a failure.
  EXPECT_EQ(converter->convert(std::vector<std::byte>(3)), std::vector<std::int16_t>{});
}

TEST(AudioConverter, TheWholeOutputLastsAsLongAsTheInput) {
  struct Case {
    double rate;
    std::size_t buffer;
  };
  // The rates lie above and below the output's 16000, so both directions of resampling are
  // covered.
  for (const Case c : {Case{44100, 4410}, Case{48000, 480}, Case{22050, 1000}, Case{8000, 800}}) {
    SCOPED_TRACE(c.rate);
    const auto converter = AudioConverter::make({c.rate, 1, AudioSampleFormat::int16}, 16000);
    ASSERT_NE(converter, nullptr);
    // Two seconds of input, whatever the rate, must give 2 * 16000 = 32000 samples.
    const auto total = static_cast<std::size_t>(c.rate * 2);
    std::size_t produced = 0;
    for (std::size_t frames = 0; frames < total; frames += c.buffer) {
      // The last buffer may be shorter: at 22050 the 44100 frames end with one of 100. Each frame
      // is 2 bytes.
      const std::vector<std::byte> buffer(std::min(c.buffer, total - frames) * 2);
      produced += converter->convert(buffer)->size();
    }
    // The filter holds back the end until the input ends.
    EXPECT_LT(produced, 32000u);
    produced += converter->flush()->size();
    EXPECT_EQ(produced, 32000u);
  }
}

TEST(AudioConverter, RefusesWhatItCannotRead) {
  EXPECT_EQ(AudioConverter::make({44100, 2, AudioSampleFormat::unknown}, 16000), nullptr);
  EXPECT_EQ(AudioConverter::make({44100, 0, AudioSampleFormat::int16}, 16000), nullptr);
  EXPECT_EQ(AudioConverter::make({0, 2, AudioSampleFormat::int16}, 16000), nullptr);
  // NaN compares false with everything, so a plain test for a rate of zero or less would let it
  // through.
  EXPECT_EQ(AudioConverter::make({std::nan(""), 2, AudioSampleFormat::int16}, 16000), nullptr);
  EXPECT_EQ(AudioConverter::make({44100, 2, AudioSampleFormat::int16}, 0), nullptr);
}

}  // namespace
}  // namespace tolv::platform
