#pragma once

#include <span>

namespace tolv::core::VoiceAudioMeter {

// The display level 0…1 of one chunk of signed 16-bit little-endian PCM (a
// trailing odd byte is ignored): its RMS in dBFS mapped linearly from −60
// (and below) to 0 onto 0…1, so −30 dBFS is 0.5. Silence and chunks of less
// than one sample give 0.
double level(std::span<const unsigned char> pcm);

}  // namespace tolv::core::VoiceAudioMeter
