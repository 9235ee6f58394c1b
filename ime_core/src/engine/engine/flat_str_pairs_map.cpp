/*
 * Reads the text and count pairs of a key, from owned arrays or from cache sections, through the
 * same position numbers that `val_range` gives.
 */
#include "engine/engine/flat_str_pairs_map.h"

#include "base/fatal.h"

namespace ime::engine {

FlatStrPairsMap FlatStrPairsMap::mapped(std::shared_ptr<const aux_cache::AuxMap> map,
                                        std::size_t first_section) {
  FlatStrPairsMap out;
  out.keys_ = KeyIndex(std::move(map), first_section);
  out.first_section_ = first_section;
  return out;
}

std::uint64_t FlatStrPairsMap::value_count() const {
  // The records are the fourth section here and their texts the third, the reverse of the order
  // `FlatAbbrev` uses.
  return is_mapped() ? keys_.map()->triple16_len(first_section_ + 3) : values_.size();
}

std::pair<std::string_view, std::uint64_t> FlatStrPairsMap::val_at(std::size_t j) const {
  if (is_mapped()) {
    const aux_cache::Triple16 t = keys_.map()->triple16_at(first_section_ + 3, j);
    return {keys_.map()->str_slice(first_section_ + 2, t.offset, std::uint64_t{t.offset} + t.length),
            t.value};
  }
  if (j >= values_.size()) fatal("pair value out of range");
  const aux_cache::Triple16& t = values_[j];
  // Checked before slicing, since `substr` would silently shorten a text that runs past the end.
  // The 64-bit sum cannot wrap.
  if (std::uint64_t{t.offset} + t.length > texts_.size()) fatal("pair value text out of range");
  return {std::string_view(texts_).substr(t.offset, t.length), t.value};
}

}  // namespace ime::engine
