#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/aux_cache/aux_map.h"
#include "data/aux_cache/records.h"

namespace ime::engine {

// The first key not smaller than a query, and whether it equals the query.
struct KeySearch {
  bool found;
  std::size_t position;
  friend bool operator==(const KeySearch&, const KeySearch&) = default;
};

// The key half of a keyed group, owned or mapped: key texts concatenated and
// one (key start, second) pair per key. Key i runs to the next key's start,
// the last to the end of the key bytes. The flat views build on it.
class KeyIndex {
 public:
  KeyIndex() = default;
  KeyIndex(std::string keys, std::vector<aux_cache::Pair> pairs)
      : keys_(std::move(keys)), pairs_(std::move(pairs)) {}
  // Keys in `key_section`, pairs in the section after it.
  KeyIndex(std::shared_ptr<const aux_cache::AuxMap> map, std::size_t key_section)
      : map_(std::move(map)), key_section_(key_section) {}

  bool is_mapped() const { return map_ != nullptr; }
  const std::shared_ptr<const aux_cache::AuxMap>& map() const { return map_; }
  std::size_t size() const;
  std::string_view key_at(std::size_t i) const;
  aux_cache::Pair pair_at(std::size_t i) const;
  // The values of key i: from its value start to the next key's, the last
  // key's to `value_count`.
  std::pair<std::uint32_t, std::uint32_t> value_range(std::size_t i, std::uint64_t value_count) const;
  // Binary search in byte order (a proper prefix sorts first).
  KeySearch find(std::string_view key) const;

  // The owned arrays; empty in the mapped form.
  std::string_view owned_keys() const { return keys_; }
  std::span<const aux_cache::Pair> owned_pairs() const { return pairs_; }

 private:
  std::shared_ptr<const aux_cache::AuxMap> map_;
  std::size_t key_section_ = 0;
  std::string keys_;
  std::vector<aux_cache::Pair> pairs_;
};

}  // namespace ime::engine
