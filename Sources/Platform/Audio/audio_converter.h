#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Platform/Audio/audio_engine.h"

struct soxr;

namespace tolv::platform {

// Turns interleaved PCM of one format into signed 16-bit mono at another
// rate: the channels are mixed down evenly, then resampled. The resampler's
// state carries over from one call to the next, so consecutive buffers join
// without a seam. One thread at a time.
class AudioConverter {
 public:
  // None for an unknown sample format, no channels or a rate the resampler
  // refuses.
  static std::unique_ptr<AudioConverter> make(AudioFormat input, double outputRate);
  AudioConverter(const AudioConverter&) = delete;
  AudioConverter& operator=(const AudioConverter&) = delete;

  const AudioFormat& input() const { return input_; }
  double outputRate() const { return outputRate_; }

  // The samples ready after `frames` (whole frames of the input format; a
  // trailing partial frame is ignored). The resampler holds back a few
  // milliseconds, so a short buffer may give nothing yet. None when the
  // resampler fails.
  std::optional<std::vector<std::int16_t>> convert(std::span<const std::byte> frames);
  // Ends the input and gives what the resampler still holds, so that the
  // whole output matches the whole input's duration. Nothing more can be
  // converted afterwards.
  std::optional<std::vector<std::int16_t>> flush();

 private:
  struct ResamplerDeleter {
    void operator()(soxr* resampler) const;
  };
  using Resampler = std::unique_ptr<soxr, ResamplerDeleter>;

  AudioConverter(AudioFormat input, double outputRate, Resampler resampler);
  // Runs the resampler over `mono` (null: the end of the input) and collects
  // all it gives.
  std::optional<std::vector<std::int16_t>> resample(const float* mono, std::size_t frames);

  AudioFormat input_;
  double outputRate_;
  Resampler resampler_;
  bool ended_ = false;
};

}  // namespace tolv::platform
