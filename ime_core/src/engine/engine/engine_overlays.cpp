// The overlay slot of an engine view.

#include "engine/engine/engine.h"

namespace ime::engine {

// Copy on write: a set that another holder still shares is replaced by a private copy first, so
// that holder keeps the overlays it had.
OverlaySet& Engine::overlays_mut() {
  if (overlays_.use_count() != 1) overlays_ = std::make_shared<OverlaySet>(*overlays_);
  return *overlays_;
}

overlay::OverlayCounts Engine::load_overlay(std::string_view id, std::string_view text) {
  OverlaySet& set = overlays_mut();
  overlay::ParsedOverlay parsed = overlay::parse(id, lang(), text);
  set.install(std::move(parsed.overlay));
  return parsed.counts;
}

std::size_t Engine::install_overlay(overlay::Overlay overlay) {
  // Counted before the move, which may leave `overlay` without its entries.
  const std::size_t entries = overlay.entries.size();
  overlays_mut().install(std::move(overlay));
  return entries;
}

// Goes through `overlays_mut`, so a shared set is copied even when the id turns out not to be
// installed.
bool Engine::unload_overlay(std::string_view id) { return overlays_mut().unload(id); }

std::vector<std::string> Engine::overlay_ids() const {
  std::vector<std::string> ids;
  for (const std::string_view id : overlays_->ids()) ids.emplace_back(id);
  return ids;
}

}  // namespace ime::engine
