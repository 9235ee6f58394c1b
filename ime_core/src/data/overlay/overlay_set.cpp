#include "data/overlay/overlay_set.h"

#include <algorithm>
#include <optional>

#include "base/fatal.h"
#include "chinese/pinyin/keys.h"
#include "text/utf8.h"

namespace ime::overlay {
namespace {

constexpr std::int32_t kFullKeyboard = 0;

// Whether some spelling of the path's first position is typed with a key
// string that begins with `first_key`.
bool starts_with_key(const CodePath& path, std::string_view first_key, std::uint32_t layout) {
  return std::any_of(path.front()->begin(), path.front()->end(), [&](const std::string& spelling) {
    return pinyin::keys_of(spelling, layout).starts_with(first_key);
  });
}

// Whether the path has one position per key and each key begins the key
// string of some spelling of its position.
bool keys_spell_initials(const CodePath& path, const std::vector<std::string_view>& keys, std::uint32_t layout) {
  for (std::size_t j = 0; j < path.size(); ++j) {
    const bool found = std::any_of(path[j]->begin(), path[j]->end(), [&](const std::string& spelling) {
      const std::string spelled = pinyin::keys_of(spelling, layout);
      return !spelled.empty() && spelled.starts_with(keys[j]);
    });
    if (!found) return false;
  }
  return true;
}

// The characters of a text, each as its own bytes.
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> chars;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t start = offset;
    utf8::next(text, offset);
    chars.push_back(text.substr(start, offset - start));
  }
  return chars;
}

}  // namespace

bool OverlaySet::is_empty() const {
  return std::all_of(overlays_.begin(), overlays_.end(), [](const Overlay& o) { return o.entries.empty(); });
}

std::vector<std::string_view> OverlaySet::ids() const {
  std::vector<std::string_view> ids;
  ids.reserve(overlays_.size());
  for (const Overlay& overlay : overlays_) ids.push_back(overlay.id);
  return ids;
}

std::size_t OverlaySet::total_entries() const {
  std::size_t total = 0;
  for (const Overlay& overlay : overlays_) total += overlay.entries.size();
  return total;
}

void OverlaySet::install(Overlay overlay) {
  unload(overlay.id);
  overlays_.push_back(std::move(overlay));
}

OverlayCounts OverlaySet::load(std::string_view id, std::string_view lang, std::string_view text) {
  ParsedOverlay parsed = parse(id, lang, text);
  install(std::move(parsed.overlay));
  return parsed.counts;
}

bool OverlaySet::unload(std::string_view id) {
  return std::erase_if(overlays_, [&](const Overlay& overlay) { return overlay.id == id; }) > 0;
}

std::vector<OverlayHit> OverlaySet::hits_by_word(std::string_view typed) const {
  HitMerge hits;
  for (const Overlay& overlay : overlays_) {
    for (const WordHit& hit : overlay.words_with_prefix(typed)) {
      hits.push_controlled(*hit.entry, hit.exact ? OverlayHitKind::kExact : OverlayHitKind::kPrefix, nullptr);
    }
    for (const OverlayEntry* entry : overlay.abbrev_hits(typed)) {
      hits.push_controlled(*entry, OverlayHitKind::kAbbrev, nullptr);
    }
  }
  return std::move(hits).take();
}

Result<std::vector<OverlayHit>, QueryCancelled> OverlaySet::hits_by_code_controlled(std::string_view typed,
                                                                                    const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  HitMerge hits;
  for (const Overlay& overlay : overlays_) {
    if (cancelled(token)) return QueryCancelled{};
    auto codes = overlay.codes_with_prefix_controlled(typed, token);
    if (!codes) return QueryCancelled{};
    for (const CodeHit& hit : *codes) {
      const OverlayHitKind kind = hit.complete ? OverlayHitKind::kExact : OverlayHitKind::kPrefix;
      if (hits.push_controlled(*hit.entry, kind, token)) return QueryCancelled{};
    }
    auto abbreviations = overlay.abbrev_hits_controlled(typed, token);
    if (!abbreviations) return QueryCancelled{};
    for (const OverlayEntry* entry : *abbreviations) {
      if (hits.push_controlled(*entry, OverlayHitKind::kAbbrev, token)) return QueryCancelled{};
    }
  }
  return std::move(hits).take();
}

std::vector<OverlayHit> OverlaySet::hits_by_code(std::string_view typed) const {
  auto hits = hits_by_code_controlled(typed, nullptr);
  if (!hits) fatal("uncancelled query");
  return std::move(hits).value();
}

Result<std::vector<OverlayHit>, QueryCancelled> OverlaySet::hits_by_layout_keys_controlled(
    std::string_view keys, std::int32_t layout, const ImeQueryToken* token) const {
  if (layout == kFullKeyboard) return hits_by_code_controlled(pinyin::canonical_input(keys), token);

  if (cancelled(token)) return QueryCancelled{};
  if (keys.empty()) return std::vector<OverlayHit>{};
  HitMerge hits;
  const std::vector<std::string_view> typed = characters(keys);
  const std::size_t n = typed.size();
  const auto layout_code = static_cast<std::uint32_t>(layout);
  for (const Overlay& overlay : overlays_) {
    if (cancelled(token)) return QueryCancelled{};
    if (overlay.lang != "zh") continue;
    for (const OverlayEntry& entry : overlay.entries) {
      if (cancelled(token)) return QueryCancelled{};
      for (const CodePath& path : entry.paths) {
        if (!starts_with_key(path, typed.front(), layout_code)) continue;
        std::optional<OverlayHitKind> kind;
        const LayoutMatch exact = path_matches_layout_exact(path, 0, keys, layout, token);
        if (exact == LayoutMatch::kCancelled) return QueryCancelled{};
        if (exact == LayoutMatch::kYes) {
          kind = OverlayHitKind::kExact;
        } else if (n >= 2 && path.size() == n && keys_spell_initials(path, typed, layout_code)) {
          kind = OverlayHitKind::kAbbrev;
        } else if (n >= 2) {
          const LayoutMatch prefix = path_matches_layout_prefix(path, 0, keys, layout, token);
          if (prefix == LayoutMatch::kCancelled) return QueryCancelled{};
          if (prefix == LayoutMatch::kYes) kind = OverlayHitKind::kPrefix;
        }
        if (!kind) continue;
        if (hits.push_controlled(entry, *kind, token)) return QueryCancelled{};
        break;
      }
    }
  }
  return std::move(hits).take();
}

}  // namespace ime::overlay
