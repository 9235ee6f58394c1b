/*
 * Gives the byte width of one sample; the unknown format gives 0, which makes bytesPerFrame() 0 as
 * well.
 */
#include "Platform/Audio/audio_engine.h"

namespace tolv::platform {

int AudioFormat::bytesPerSample() const {
  switch (sampleFormat) {
    case AudioSampleFormat::uint8:
      return 1;
    case AudioSampleFormat::int16:
      return 2;
    case AudioSampleFormat::int32:
    case AudioSampleFormat::float32:
      return 4;
    case AudioSampleFormat::unknown:
      break;
  }
  return 0;
}

}  // namespace tolv::platform
