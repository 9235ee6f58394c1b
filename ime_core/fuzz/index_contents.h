/*
 * Walks each view by position and copies keys and values into standard vectors, which own their
 * data and compare element by element. The per-view functions feed core_contents, which gathers
 * their results into one CoreContents. Order counts: the same entries in a different sequence
 * compare unequal.
 */
#pragma once

// The contents of the engine's flat views as plain values, so that an index
// built from a lexicon and the same index mapped from a cache file compare
// equal, whichever way each was made.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/main_indexes.h"
#include "engine/engine/side_tables.h"

namespace ime::fuzz {

using IdLists = std::vector<std::pair<std::string, std::vector<std::uint32_t>>>;
template <class V>
using ValueLists = std::vector<std::pair<std::string, std::vector<std::pair<std::string, V>>>>;

inline IdLists contents(const engine::FlatStrIdMap& map) {
  IdLists out;
  for (std::size_t i = 0; i < map.size(); ++i) {
    const std::string key(map.key_at(i));
    // The list is fetched by key, not by position, so lookup is exercised too; a key that get does
    // not find shows up with an empty list.
    out.emplace_back(key, map.get(key).value_or(std::vector<std::uint32_t>{}));
  }
  return out;
}

inline std::vector<std::pair<std::string, std::uint32_t>> contents(const engine::FvsView& view) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (std::size_t i = 0; i < view.size(); ++i) out.emplace_back(view.key_at(i), view.word_at(i));
  return out;
}

template <class T>
std::vector<T> contents(const engine::RecordView<T>& view) {
  std::vector<T> out;
  for (std::size_t i = 0; i < view.size(); ++i) out.push_back(view.at(i));
  return out;
}

template <class Map>
auto value_lists(const Map& map) {
  // The val_at(0) here is only inspected for its type and never runs, so an empty map is fine.
  ValueLists<decltype(map.val_at(0).second)> out;
  for (std::size_t i = 0; i < map.size(); ++i) {
    auto& [key, values] = out.emplace_back(std::string(map.key_at(i)), decltype(out.front().second){});
    // The range is half-open: 3 to 5 reads values 3 and 4, and equal ends leave the key with an
    // empty list.
    const auto [begin, end] = map.val_range(i);
    for (std::uint32_t j = begin; j < end; ++j) {
      const auto [text, value] = map.val_at(j);
      values.emplace_back(std::string(text), value);
    }
  }
  return out;
}

// Every index a core cache stores, with the stem bigram table beside them.
struct CoreContents {
  IdLists prefix_idx;
  std::vector<std::pair<std::string, std::uint32_t>> fvs_pairs;
  IdLists fvs_idx;
  IdLists phrase_head_idx;
  IdLists phrase_idx;
  std::vector<std::uint64_t> bigram_sums;
  std::vector<std::uint64_t> trigram_sums;
  std::vector<aux_cache::Pair> predict_fb;
  std::vector<std::uint32_t> mvf_suffix_ids;
  ValueLists<std::uint64_t> stem_bigram;
  ValueLists<std::uint32_t> abbrev_map;
  bool operator==(const CoreContents&) const = default;
};

inline CoreContents core_contents(const engine::MainIndexes& ix, const engine::FlatStrPairsMap& stem_bigram) {
  // Values are matched to fields by position. Several neighbours share a type, such as bigram_sums
  // and trigram_sums, so a swap would still compile; keep this order in step with CoreContents.
  return {contents(ix.prefix_idx),      contents(ix.fvs_pairs),        contents(ix.fvs_idx),
          contents(ix.phrase_head_idx), contents(ix.phrase_idx),       contents(ix.bigram_sums),
          contents(ix.trigram_sums),    contents(ix.predict_fb),       contents(ix.mvf_suffix_ids),
          value_lists(stem_bigram),     value_lists(ix.abbrev_map)};
}

}  // namespace ime::fuzz
