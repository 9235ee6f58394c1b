/*
 * Packs a map from text to id lists into one key string, one pair of starts per key and one flat
 * id array, or reads the same layout from cache sections. A lookup finds the key's position in the
 * key index, turns it into a range of ids and hands out a view of that range; `get` copies the ids
 * out instead.
 */
#include "engine/engine/flat_str_id_map.h"

#include <algorithm>

namespace ime::engine {

FlatStrIdMap FlatStrIdMap::from_hash(const std::unordered_map<std::string, std::vector<std::uint32_t>>& map) {
  // Pointers into `map` spare a copy of the keys and lists; they hold because the map is not
  // changed during the build.
  std::vector<const std::pair<const std::string, std::vector<std::uint32_t>>*> entries;
  entries.reserve(map.size());
  std::size_t key_bytes = 0;
  std::size_t value_count = 0;
  for (const auto& entry : map) {
    entries.push_back(&entry);
    key_bytes += entry.first.size();
    value_count += entry.second.size();
  }
  // Hash order is arbitrary, and the key index needs ascending keys for its search. Keys are
  // compared byte by byte.
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string keys;
  keys.reserve(key_bytes);
  std::vector<aux_cache::Pair> pairs;
  pairs.reserve(entries.size());
  FlatStrIdMap out;
  out.values_.reserve(value_count);
  for (const auto* entry : entries) {
    // Each pair records where the key and its ids begin. With "ab" holding 5, 7 and "b" holding 9,
    // the keys become "abb", the pairs (0, 0) and (2, 2), and the values 5, 7, 9.
    pairs.push_back(
        {static_cast<std::uint32_t>(keys.size()), static_cast<std::uint32_t>(out.values_.size())});
    keys += entry->first;
    out.values_.insert(out.values_.end(), entry->second.begin(), entry->second.end());
  }
  out.keys_ = KeyIndex(std::move(keys), std::move(pairs));
  return out;
}

FlatStrIdMap FlatStrIdMap::from_sorted(std::string keys, std::vector<aux_cache::Pair> pairs,
                                       std::vector<std::uint32_t> values) {
  // The arrays are taken over as they are: nothing here sorts them or checks their order.
  FlatStrIdMap out;
  out.keys_ = KeyIndex(std::move(keys), std::move(pairs));
  out.values_ = std::move(values);
  return out;
}

FlatStrIdMap FlatStrIdMap::mapped(std::shared_ptr<const aux_cache::AuxMap> map, std::size_t first_section) {
  FlatStrIdMap out;
  out.keys_ = KeyIndex(std::move(map), first_section);
  out.first_section_ = first_section;
  return out;
}

std::uint64_t FlatStrIdMap::value_count() const {
  return is_mapped() ? keys_.map()->u32_len(first_section_ + 2) : values_.size();
}

FlatStrIdMap::Values FlatStrIdMap::values_at(std::size_t i) const {
  // The total value count closes the range of the last key, which has no following pair to end it.
  const auto [start, end] = keys_.value_range(i, value_count());
  // The view points back at this map, so it must not outlive the map or be kept across a move of
  // it.
  return Values(*this, start, end);
}

std::optional<FlatStrIdMap::Values> FlatStrIdMap::find_values(std::string_view key) const {
  const KeySearch at = keys_.find(key);
  if (!at.found) return std::nullopt;
  return values_at(at.position);
}

std::optional<std::vector<std::uint32_t>> FlatStrIdMap::get(std::string_view key) const {
  const auto values = find_values(key);
  if (!values) return std::nullopt;
  std::vector<std::uint32_t> out;
  out.reserve(values->size());
  for (std::size_t i = 0; i < values->size(); ++i) out.push_back((*values)[i]);
  return out;
}

std::optional<aux_cache::KeyedU32Group> FlatStrIdMap::owned_group() const {
  if (is_mapped()) return std::nullopt;
  // The group refers to this map's arrays without copying them, so it is valid only while the map
  // lives unchanged.
  return aux_cache::KeyedU32Group{keys_.owned_keys(), keys_.owned_pairs(), values_};
}

}  // namespace ime::engine
