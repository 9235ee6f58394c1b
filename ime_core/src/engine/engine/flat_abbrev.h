#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/aux_cache/records.h"
#include "engine/engine/key_index.h"

namespace ime::engine {

// Key text -> list of (text, u32), sorted by key: the abbreviation map.
// Owned values share immutable strings; mapped values are a triple section
// followed by the string section of their texts.
class FlatAbbrev {
 public:
  using Value = std::pair<std::shared_ptr<const std::string>, std::uint32_t>;
  using Entry = std::pair<std::string, std::vector<Value>>;

  FlatAbbrev() = default;
  // The caller supplies the entries in ascending key order.
  static FlatAbbrev from_sorted(const std::vector<Entry>& entries);
  static FlatAbbrev mapped(std::shared_ptr<const aux_cache::AuxMap> map, std::size_t first_section);

  std::size_t size() const { return keys_.size(); }
  std::string_view key_at(std::size_t i) const { return keys_.key_at(i); }
  KeySearch find(std::string_view key) const { return keys_.find(key); }
  std::pair<std::uint32_t, std::uint32_t> val_range(std::size_t i) const {
    return keys_.value_range(i, value_count());
  }
  std::uint64_t value_count() const;
  // The text points into the view's own storage.
  std::pair<std::string_view, std::uint32_t> val_at(std::size_t j) const;
  // The owned form shares its string; the mapped form copies the text.
  Value val_arc_at(std::size_t j) const;
  bool is_mapped() const { return keys_.is_mapped(); }

  // The owned arrays; empty in the mapped form.
  std::string_view owned_keys() const { return keys_.owned_keys(); }
  std::span<const aux_cache::Pair> owned_pairs() const { return keys_.owned_pairs(); }
  std::span<const Value> owned_values() const { return values_; }

 private:
  KeyIndex keys_;
  std::size_t first_section_ = 0;
  std::vector<Value> values_;
};

}  // namespace ime::engine
