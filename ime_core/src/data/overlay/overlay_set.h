#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "data/overlay/overlay.h"
#include "data/overlay/overlay_search.h"

namespace ime::overlay {

// The overlays installed in one engine view, in installation order, at most
// one per id. Searches merge the hits of every overlay: each word once, in
// order of first appearance, the best weight and kind kept. No search limits
// the hits; callers rank and cut. The set has no lock: it is changed only by
// the view that holds it alone.
class OverlaySet {
 public:
  // True when no installed overlay holds an entry, however many are installed.
  bool is_empty() const;
  std::vector<std::string_view> ids() const;
  std::size_t total_entries() const;
  const std::vector<Overlay>& overlays() const { return overlays_; }

  // Replaces the overlays of the same id and puts this one last.
  void install(Overlay overlay);
  // Parses and installs; returns the parse's counts (loaded, skipped).
  OverlayCounts load(std::string_view id, std::string_view lang, std::string_view text);
  bool unload(std::string_view id);
  void clear() { overlays_.clear(); }

  // Word prefixes, then the initials of words without code paths.
  std::vector<OverlayHit> hits_by_word(std::string_view typed) const;
  Result<std::vector<OverlayHit>, QueryCancelled> hits_by_code_controlled(std::string_view typed,
                                                                          const ImeQueryToken* token) const;
  std::vector<OverlayHit> hits_by_code(std::string_view typed) const;
  // Keys of a Chinese keyboard layout: 0 full keyboard (all overlays, as a
  // code search), 1 nine-key keypad and 2 fourteen-key keyboard (overlays of
  // "zh" only, matched through their code paths).
  Result<std::vector<OverlayHit>, QueryCancelled> hits_by_layout_keys_controlled(std::string_view keys,
                                                                                 std::int32_t layout,
                                                                                 const ImeQueryToken* token) const;

 private:
  std::vector<Overlay> overlays_;
};

}  // namespace ime::overlay
