#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/aux_cache/records.h"
#include "engine/engine/key_index.h"

namespace ime::engine {

// Key text -> list of u32 (word or phrase ids), sorted by key. Owned (built
// in memory) or mapped from three cache sections: keys, pairs, u32 values.
// Both forms answer alike.
class FlatStrIdMap {
 public:
  FlatStrIdMap() = default;
  static FlatStrIdMap from_hash(const std::unordered_map<std::string, std::vector<std::uint32_t>>& map);
  // Arrays already laid out as the cache stores them: keys ascending, one
  // (key start, value start) pair per key.
  static FlatStrIdMap from_sorted(std::string keys, std::vector<aux_cache::Pair> pairs,
                                  std::vector<std::uint32_t> values);
  static FlatStrIdMap mapped(std::shared_ptr<const aux_cache::AuxMap> map, std::size_t first_section);

  std::size_t size() const { return keys_.size(); }
  std::string_view key_at(std::size_t i) const { return keys_.key_at(i); }
  // The values of one key, read in place.
  class Values {
   public:
    Values(const FlatStrIdMap& map, std::uint32_t start, std::uint32_t end)
        : map_(&map), start_(start), end_(end) {}
    std::size_t size() const { return end_ - start_; }
    std::uint32_t operator[](std::size_t i) const { return map_->value_at(start_ + i); }

   private:
    const FlatStrIdMap* map_;
    std::uint32_t start_;
    std::uint32_t end_;
  };
  // The values of key i.
  Values values_at(std::size_t i) const;
  // The key's values; present (possibly empty) only for a stored key.
  std::optional<Values> find_values(std::string_view key) const;
  // A copy of the key's values; present (possibly empty) only for a stored key.
  std::optional<std::vector<std::uint32_t>> get(std::string_view key) const;
  // The number of values of all keys.
  std::uint64_t value_count() const;
  bool is_mapped() const { return keys_.is_mapped(); }
  // The owned arrays as the cache stores them; none in the mapped form.
  std::optional<aux_cache::KeyedU32Group> owned_group() const;

 private:
  std::uint32_t value_at(std::uint32_t j) const {
    return is_mapped() ? keys_.map()->u32_at(first_section_ + 2, j) : values_[j];
  }

  KeyIndex keys_;
  std::size_t first_section_ = 0;
  std::vector<std::uint32_t> values_;
};

}  // namespace ime::engine
