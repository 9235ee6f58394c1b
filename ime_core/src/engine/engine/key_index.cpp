/*
 * Reads keys and value ranges from either of two stores: a mapped cache when `map_` is set,
 * otherwise the owned string and pairs. Both bounds of a range come from neighbouring pairs, so
 * the pairs must stay in order. Value ranges and owned keys are checked for this, while the search
 * clamps its offsets instead.
 */
#include "engine/engine/key_index.h"

#include <algorithm>
#include <cstring>

#include "base/fatal.h"
#include "base/index_search.h"
#include "base/little_endian.h"

namespace ime::engine {

std::size_t KeyIndex::size() const { return map_ ? map_->pair_len(key_section_ + 1) : pairs_.size(); }

aux_cache::Pair KeyIndex::pair_at(std::size_t i) const {
  if (map_) return map_->pair_at(key_section_ + 1, i);
  if (i >= pairs_.size()) fatal("key index out of range");
  return pairs_[i];
}

std::string_view KeyIndex::key_at(std::size_t i) const {
  const std::uint64_t start = pair_at(i).first;
  if (map_) {
    const std::uint64_t end = i + 1 < size() ? pair_at(i + 1).first : map_->sec_len(key_section_);
    return map_->str_slice(key_section_, start, end);
  }
  const std::uint64_t end = i + 1 < size() ? pair_at(i + 1).first : keys_.size();
  if (start > end || end > keys_.size()) fatal("key range out of order");
  return std::string_view(keys_).substr(start, end - start);
}

std::pair<std::uint32_t, std::uint32_t> KeyIndex::value_range(std::size_t i,
                                                              std::uint64_t value_count) const {
  const std::uint32_t start = pair_at(i).second;
  const std::uint64_t end = i + 1 < size() ? pair_at(i + 1).second : value_count;
  // Value starts 0 and 3 with a count of 5 give {0, 3} and {3, 5}; equal bounds are an empty
  // range.
  if (start > end || end > value_count) fatal("value range out of order");
  return {start, static_cast<std::uint32_t>(end)};
}

KeySearch KeyIndex::find(std::string_view key) const {
  // Keystrokes search keys all the time: the key starts are read straight
  // from the pairs, whose order the open (or the builder) made sure of.
  const std::size_t n = size();
  const std::string_view keys = map_ ? map_->str_section(key_section_) : std::string_view(keys_);
  const std::uint8_t* mapped_pairs = map_ ? map_->bytes(key_section_ + 1).data() : nullptr;
  const auto start = [&](std::size_t i) -> std::size_t {
    if (i >= n) return keys.size();
    // A mapped pair takes 8 bytes, its key start first.
    return std::min<std::size_t>(mapped_pairs ? load_le<std::uint32_t>(mapped_pairs + 8 * i) : pairs_[i].first,
                                 keys.size());
  };
  // Negative, zero or positive as key i sorts before, equal to or after
  // the key looked for.
  const auto compare = [&](std::size_t i) {
    const std::size_t from = start(i);
    // A start that runs backwards gives an empty key here; a plain subtraction would wrap round.
    const std::size_t length = std::max(from, start(i + 1)) - from;
    const int bytes = std::memcmp(keys.data() + from, key.data(), std::min(length, key.size()));
    if (bytes != 0) return bytes;
    return length < key.size() ? -1 : length > key.size() ? 1 : 0;
  };
  // Among "ab" and "abd", a search for "abc" passes the first and stops at position 1, not found.
  const std::size_t at = first_where_not(std::size_t{0}, n, [&](std::size_t i) { return compare(i) < 0; });
  // `at` is n when every key is smaller, so it is tested before the compare.
  return {at < n && compare(at) == 0, at};
}

}  // namespace ime::engine
