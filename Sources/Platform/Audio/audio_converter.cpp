#include "Platform/Audio/audio_converter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tolv::platform {
namespace {

template <class T>
T load(const std::byte* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// One sample as a float, full scale 1.
float sampleAt(const std::byte* at, AudioSampleFormat format) {
  switch (format) {
    case AudioSampleFormat::uint8:
      return (static_cast<float>(load<std::uint8_t>(at)) - 128.0f) / 128.0f;
    case AudioSampleFormat::int16:
      return static_cast<float>(load<std::int16_t>(at)) / 32768.0f;
    case AudioSampleFormat::int32:
      return static_cast<float>(static_cast<double>(load<std::int32_t>(at)) / 2147483648.0);
    case AudioSampleFormat::float32: {
      // Beyond full scale cannot be kept in 16 bits anyway; not a number
      // or a huge value would poison the resampler's state for the rest of
      // the stream.
      const float sample = load<float>(at);
      return std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
    }
    case AudioSampleFormat::unknown:
      break;
  }
  return 0;
}

// Full scale maps back exactly, so 16-bit input at the output rate passes
// through unchanged.
std::int16_t toInt16(float sample) {
  const float scaled = std::nearbyint(sample * 32768.0f);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

void AudioConverter::ResamplerDeleter::operator()(soxr* resampler) const { soxr_delete(resampler); }

std::unique_ptr<AudioConverter> AudioConverter::make(AudioFormat input, double outputRate) {
  if (input.bytesPerFrame() <= 0 || !(input.sampleRate > 0) || !(outputRate > 0)) return nullptr;
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  Resampler resampler(soxr_create(input.sampleRate, outputRate, 1, &error, &io, &quality, nullptr));
  if (error != nullptr || resampler == nullptr) return nullptr;
  return std::unique_ptr<AudioConverter>(new AudioConverter(input, outputRate, std::move(resampler)));
}

AudioConverter::AudioConverter(AudioFormat input, double outputRate, Resampler resampler)
    : input_(input), outputRate_(outputRate), resampler_(std::move(resampler)) {}

std::optional<std::vector<std::int16_t>> AudioConverter::convert(std::span<const std::byte> frames) {
  if (ended_) return std::nullopt;
  const auto frameBytes = static_cast<std::size_t>(input_.bytesPerFrame());
  const auto sampleBytes = static_cast<std::size_t>(input_.bytesPerSample());
  const std::size_t count = frames.size() / frameBytes;
  // A null input would end the stream.
  if (count == 0) return std::vector<std::int16_t>{};
  std::vector<float> mono(count);
  for (std::size_t frame = 0; frame < count; ++frame) {
    const std::byte* at = frames.data() + frame * frameBytes;
    float sum = 0;
    for (int channel = 0; channel < input_.channelCount; ++channel) {
      sum += sampleAt(at + static_cast<std::size_t>(channel) * sampleBytes, input_.sampleFormat);
    }
    mono[frame] = sum / static_cast<float>(input_.channelCount);
  }
  return resample(mono.data(), count);
}

std::optional<std::vector<std::int16_t>> AudioConverter::flush() {
  if (ended_) return std::nullopt;
  ended_ = true;
  return resample(nullptr, 0);
}

std::optional<std::vector<std::int16_t>> AudioConverter::resample(const float* mono, std::size_t frames) {
  // Room for this input's share plus what the resampler held back; it keeps
  // any excess for the next round of the loop.
  const auto room =
      static_cast<std::size_t>(static_cast<double>(frames) * outputRate_ / input_.sampleRate) + 16;
  std::vector<float> output;
  std::size_t consumed = 0;
  for (;;) {
    const std::size_t produced = output.size();
    output.resize(produced + room);
    std::size_t used = 0;
    std::size_t made = 0;
    const soxr_error_t error = soxr_process(resampler_.get(), mono == nullptr ? nullptr : mono + consumed,
                                            frames - consumed, &used, output.data() + produced, room, &made);
    if (error != nullptr) return std::nullopt;
    consumed += used;
    output.resize(produced + made);
    // Done once the input is taken and the resampler had less to give than
    // it was offered room for.
    if (consumed >= frames && made < room) break;
    if (used == 0 && made == 0) break;
  }
  std::vector<std::int16_t> samples(output.size());
  std::transform(output.begin(), output.end(), samples.begin(), toInt16);
  return samples;
}

}  // namespace tolv::platform
