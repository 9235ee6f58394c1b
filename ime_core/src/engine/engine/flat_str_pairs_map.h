#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/aux_cache/records.h"
#include "engine/engine/key_index.h"

namespace ime::engine {

// Key text -> list of (text, u64), sorted by key: the stem bigram table.
// Owned or mapped from four sections: keys, pairs, value texts, triple16s.
class FlatStrPairsMap {
 public:
  FlatStrPairsMap() = default;
  // The arrays as the stem bigram loader lays them out: keys in ascending
  // order, (key start, first value) per key, value texts, and (offset,
  // length, value) per value.
  FlatStrPairsMap(std::string keys, std::vector<aux_cache::Pair> pairs, std::string value_texts,
                  std::vector<aux_cache::Triple16> values)
      : keys_(std::move(keys), std::move(pairs)),
        texts_(std::move(value_texts)),
        values_(std::move(values)) {}
  static FlatStrPairsMap mapped(std::shared_ptr<const aux_cache::AuxMap> map, std::size_t first_section);

  std::size_t size() const { return keys_.size(); }
  std::string_view key_at(std::size_t i) const { return keys_.key_at(i); }
  KeySearch find(std::string_view key) const { return keys_.find(key); }
  std::pair<std::uint32_t, std::uint32_t> val_range(std::size_t i) const {
    return keys_.value_range(i, value_count());
  }
  std::uint64_t value_count() const;
  std::pair<std::string_view, std::uint64_t> val_at(std::size_t j) const;
  bool is_mapped() const { return keys_.is_mapped(); }

  // The owned arrays; empty in the mapped form.
  std::string_view owned_keys() const { return keys_.owned_keys(); }
  std::span<const aux_cache::Pair> owned_pairs() const { return keys_.owned_pairs(); }
  std::string_view owned_value_texts() const { return texts_; }
  std::span<const aux_cache::Triple16> owned_values() const { return values_; }

 private:
  KeyIndex keys_;
  std::size_t first_section_ = 0;
  std::string texts_;
  std::vector<aux_cache::Triple16> values_;
};

}  // namespace ime::engine
