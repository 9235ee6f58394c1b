/*
 * Stores the abbreviation lists either as arrays built in memory or as views into cache sections,
 * behind the same accessors. The key index turns a key into a range of value positions, which
 * `val_at` and `val_arc_at` then read one by one. A position is checked here only in the owned
 * form.
 */
#include "engine/engine/flat_abbrev.h"

#include "base/fatal.h"

namespace ime::engine {

FlatAbbrev FlatAbbrev::from_sorted(const std::vector<Entry>& entries) {
  std::string keys;
  std::vector<aux_cache::Pair> pairs;
  pairs.reserve(entries.size());
  FlatAbbrev out;
  for (const auto& [key, values] : entries) {
    // Both starts are taken before this entry is appended; its ends are implied by the next pair,
    // or by the totals for the last key.
    pairs.push_back(
        {static_cast<std::uint32_t>(keys.size()), static_cast<std::uint32_t>(out.values_.size())});
    keys += key;
    out.values_.insert(out.values_.end(), values.begin(), values.end());
  }
  out.keys_ = KeyIndex(std::move(keys), std::move(pairs));
  return out;
}

FlatAbbrev FlatAbbrev::mapped(std::shared_ptr<const aux_cache::AuxMap> map, std::size_t first_section) {
  FlatAbbrev out;
  out.keys_ = KeyIndex(std::move(map), first_section);
  out.first_section_ = first_section;
  return out;
}

std::uint64_t FlatAbbrev::value_count() const {
  return is_mapped() ? keys_.map()->triple_len(first_section_ + 2) : values_.size();
}

std::pair<std::string_view, std::uint32_t> FlatAbbrev::val_at(std::size_t j) const {
  if (is_mapped()) {
    const aux_cache::Triple t = keys_.map()->triple_at(first_section_ + 2, j);
    // The end is summed in 64 bits, so a large offset plus length cannot wrap to a small one.
    return {keys_.map()->str_slice(first_section_ + 3, t.offset, std::uint64_t{t.offset} + t.length),
            t.value};
  }
  if (j >= values_.size()) fatal("abbreviation value out of range");
  return {*values_[j].first, values_[j].second};
}

FlatAbbrev::Value FlatAbbrev::val_arc_at(std::size_t j) const {
  if (!is_mapped()) {
    if (j >= values_.size()) fatal("abbreviation value out of range");
    return values_[j];
  }
  const auto [text, value] = val_at(j);
  return {std::make_shared<const std::string>(text), value};
}

}  // namespace ime::engine
