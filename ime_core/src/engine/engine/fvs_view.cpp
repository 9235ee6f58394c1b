/*
 * Builds the list either by packing its texts into one string with their start offsets, or by
 * pointing a key index at a mapped cache.
 */
#include "engine/engine/fvs_view.h"

#include "base/fatal.h"
#include "data/core_aux_cache.h"

namespace ime::engine {

FvsView FvsView::from_list(const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
  std::string texts;
  std::vector<aux_cache::Pair> pairs;
  pairs.reserve(entries.size());
  for (const auto& [text, word] : entries) {
    // Taken before the append, so "ab" then "c" start at 0 and 2.
    pairs.push_back({static_cast<std::uint32_t>(texts.size()), word});
    texts += text;
  }
  FvsView out;
  out.entries_ = KeyIndex(std::move(texts), std::move(pairs));
  return out;
}

FvsView FvsView::mapped(std::shared_ptr<const aux_cache::AuxMap> map) {
  FvsView out;
  out.entries_ = KeyIndex(std::move(map), core_aux::kFvsTexts);
  return out;
}

}  // namespace ime::engine
