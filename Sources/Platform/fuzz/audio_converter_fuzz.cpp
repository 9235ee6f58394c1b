// Fuzz target of the microphone's audio conversion: any bytes in any format
// the system may report convert without fault, and however they are cut into
// buffers, the whole output after the end lasts as long as the whole input.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "Platform/Audio/audio_converter.h"
#include "fuzz_support.h"

namespace {

using tolv::platform::AudioConverter;
using tolv::platform::AudioFormat;
using tolv::platform::AudioSampleFormat;

constexpr std::array kRates{8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0};
constexpr std::array kFormats{AudioSampleFormat::uint8, AudioSampleFormat::int16, AudioSampleFormat::int32,
                              AudioSampleFormat::float32};
constexpr double kOutputRate = 16000;

}  // namespace

// Header: sample format, channel count, rate, buffer size in frames; then the
// samples.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const AudioFormat format{kRates[data[2] % kRates.size()], data[1] % 8 + 1,
                           kFormats[data[0] % kFormats.size()]};
  const std::size_t bufferFrames = data[3] + 1;
  const auto samples = std::as_bytes(std::span(data + 4, size - 4));

  const auto converter = AudioConverter::make(format, kOutputRate);
  FUZZ_REQUIRE(converter != nullptr);
  const auto frameBytes = static_cast<std::size_t>(format.bytesPerFrame());
  const std::size_t frames = samples.size() / frameBytes;
  std::size_t produced = 0;
  for (std::size_t at = 0; at < samples.size(); at += bufferFrames * frameBytes) {
    const auto converted =
        converter->convert(samples.subspan(at, std::min(bufferFrames * frameBytes, samples.size() - at)));
    FUZZ_REQUIRE(converted.has_value());
    produced += converted->size();
  }
  const auto rest = converter->flush();
  FUZZ_REQUIRE(rest.has_value());
  produced += rest->size();
  const double expected = static_cast<double>(frames) * kOutputRate / format.sampleRate;
  FUZZ_REQUIRE(std::abs(static_cast<double>(produced) - expected) <= 1);
  FUZZ_REQUIRE(!converter->convert(samples) && !converter->flush());
  return 0;
}
