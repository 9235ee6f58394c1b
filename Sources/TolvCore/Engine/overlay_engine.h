#pragma once

#include <cstdint>
#include <string_view>

namespace tolv::core {

// One open engine as word packs and hotwords see it; the engine handle
// implements it.
class OverlayEngine {
 public:
  virtual ~OverlayEngine() = default;

  // Queues loading `text` (an overlay dictionary) under `overlayID` on the
  // engine's owner and waits until the owner has applied it. The number of
  // entries the engine took from the text (never negative), or -1 when the
  // text is not UTF-8, the id or text holds a NUL character, or the engine
  // refused.
  virtual std::int64_t loadOverlay(std::string_view overlayID, std::string_view text) = 0;
};

}  // namespace tolv::core
