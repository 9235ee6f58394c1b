#include "engine/engine/key_index.h"

#include "base/fatal.h"
#include "base/index_search.h"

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
  if (start > end || end > value_count) fatal("value range out of order");
  return {start, static_cast<std::uint32_t>(end)};
}

KeySearch KeyIndex::find(std::string_view key) const {
  const std::size_t at =
      first_where_not(std::size_t{0}, size(), [&](std::size_t i) { return key_at(i) < key; });
  return {at < size() && key_at(at) == key, at};
}

}  // namespace ime::engine
