/*
 * Measures the loudness of a PCM chunk as the root mean square of its samples, scaled to fractions
 * of full scale, then places it on a decibel range.
 */
#include "TolvCore/Catalogs/voice_audio_meter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tolv::core::VoiceAudioMeter {

double level(std::span<const unsigned char> pcm) {
  const std::size_t samples = pcm.size() / 2;
  if (samples == 0) return 0;
  double sumOfSquares = 0;
  for (std::size_t i = 0; i < samples; ++i) {
    // The bytes are joined unsigned, then reread as signed: 0x00, 0x80 becomes −32768, scaled to
    // −1.
    const auto sample =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8)));
    const double scaled = sample / 32768.0;
    sumOfSquares += scaled * scaled;
  }
  const double rms = std::sqrt(sumOfSquares / static_cast<double>(samples));
  // Keeps zero away from the logarithm. An RMS of 0.5 is about −6 dB and gives 0.9.
  if (!(rms > 0)) return 0;
  return std::clamp((20 * std::log10(rms) + 60) / 60, 0.0, 1.0);
}

}  // namespace tolv::core::VoiceAudioMeter
