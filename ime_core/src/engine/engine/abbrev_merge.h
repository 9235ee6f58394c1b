#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/engine/flat_abbrev.h"

namespace ime::engine {

// What the loaders that add to the abbreviation map share: the values of one
// key, the merge of new key-sorted entries into the map, and one shared
// string per distinct value text.

using AbbrevValues = std::vector<FlatAbbrev::Value>;

inline AbbrevValues abbrev_values(const FlatAbbrev& map, std::size_t key) {
  const auto [begin, end] = map.val_range(key);
  AbbrevValues out;
  out.reserve(end - begin);
  for (std::uint32_t j = begin; j < end; ++j) out.push_back(map.val_arc_at(j));
  return out;
}

// Walks the map's keys and the key-sorted new entries together: a key on one
// side only keeps its values, and `combine` (old values, new values) decides
// the values of a key on both. The result is always owned.
template <class Combine>
FlatAbbrev merge_abbrev(const FlatAbbrev& map, std::vector<FlatAbbrev::Entry> fresh, Combine&& combine) {
  std::vector<FlatAbbrev::Entry> out;
  out.reserve(map.size() + fresh.size());
  std::size_t n = 0;
  for (std::size_t k = 0; k < map.size(); ++k) {
    const std::string_view key = map.key_at(k);
    while (n < fresh.size() && fresh[n].first < key) out.push_back(std::move(fresh[n++]));
    if (n < fresh.size() && fresh[n].first == key) {
      out.emplace_back(std::string(key), combine(abbrev_values(map, k), std::move(fresh[n++].second)));
    } else {
      out.emplace_back(std::string(key), abbrev_values(map, k));
    }
  }
  while (n < fresh.size()) out.push_back(std::move(fresh[n++]));
  return FlatAbbrev::from_sorted(out);
}

// One shared string per distinct text.
class AbbrevTextPool {
 public:
  std::shared_ptr<const std::string> get(std::string_view text) {
    auto [it, inserted] = pool_.try_emplace(std::string(text));
    if (inserted) it->second = std::make_shared<const std::string>(text);
    return it->second;
  }

 private:
  std::unordered_map<std::string, std::shared_ptr<const std::string>> pool_;
};

}  // namespace ime::engine
