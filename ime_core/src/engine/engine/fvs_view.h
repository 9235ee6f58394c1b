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

// The sorted (FVS-free text, word id) list of traditional Mongolian words.
// Stored like a keyed group whose pair carries the word id itself; mapped,
// it is always sections 3 (texts) and 4 (pairs) of the core cache.
class FvsView {
 public:
  FvsView() = default;
  static FvsView from_list(const std::vector<std::pair<std::string, std::uint32_t>>& entries);
  static FvsView mapped(std::shared_ptr<const aux_cache::AuxMap> map);

  std::size_t size() const { return entries_.size(); }
  std::string_view key_at(std::size_t i) const { return entries_.key_at(i); }
  std::uint32_t word_at(std::size_t i) const { return entries_.pair_at(i).second; }
  bool is_mapped() const { return entries_.is_mapped(); }

  // Texts concatenated and (text start, word id) per entry; empty when mapped.
  std::string_view owned_texts() const { return entries_.owned_keys(); }
  std::span<const aux_cache::Pair> owned_pairs() const { return entries_.owned_pairs(); }

 private:
  KeyIndex entries_;
};

}  // namespace ime::engine
