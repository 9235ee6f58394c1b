#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "TolvCore/Base/language.h"

namespace tolv::core {

// One open engine as word packs and hotwords see it: the engine handle
// implements this once it exists.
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

// The open engines of the process as word packs and hotwords see them: the
// engine registry implements this once it exists.
class EngineOverlays {
 public:
  virtual ~EngineOverlays() = default;

  // Hands an overlay to the open engine of `language`: with `text` a load,
  // without an unload. Returns at once; does nothing when the language has no
  // open engine; reports no failure.
  virtual void overlay(Language language, std::string_view overlayID,
                       std::optional<std::string_view> text) = 0;
};

}  // namespace tolv::core
