#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine/engine.h"

namespace ime::engine {

// The alternatives `Engine::fuzzy_prefixes_budget` lists for a query, as
// changes of the query whose texts are made only when asked for. Which
// changes the cuts keep follows from their costs; a text is made before
// that only where the order of equal costs needs it.
class FuzzyVariants {
 public:
  FuzzyVariants(const Engine& engine, std::string_view query, bool wide);

  // One change of the query.
  struct Edit {
    double cost;
    // The first character the variant changes: it keeps every one before.
    std::uint32_t changed_at;
    enum class Kind : std::uint8_t { kReplace, kInsert, kDelete, kSwap } kind;
    // Where the change is made and the character it puts there (a
    // replacement or an insertion).
    std::uint32_t at;
    char32_t c;
    // Dropped when it breaks vowel harmony (with the harmony filter on).
    bool filtered;
  };

  // The changes the list holds, each part together in its order: the
  // substitutions and insertions, the omitted Latin vowels, then the
  // deletions and swaps (these cheapest first, equal costs in any order).
  // Each makes a distinct text, never the query.
  const std::vector<Edit>& edits() const { return edits_; }
  std::string text(const Edit& edit) const;
  // The variant's character at position i, without making its text; none
  // past its end.
  std::optional<char32_t> char_at(const Edit& edit, std::size_t i) const;
  // Every variant, in the order of `fuzzy_prefixes_budget`.
  std::vector<FuzzyPrefix> all() const;

 private:
  // Moves the distinct changes of a part that the list lacks to `edits_`,
  // cheapest first and equal costs in byte order of their texts, `limit`
  // of them at most.
  void take_cheapest(std::vector<Edit>& part, std::size_t limit);
  // Whether the change makes a text that mixes vowel harmony.
  bool breaks_harmony(const Edit& edit) const;

  std::string lang_;
  std::u32string query_;
  std::string text_;
  // The byte offset after each character: ends_[k] ends the first k.
  std::vector<std::size_t> ends_;
  // With the harmony filter on, the query's back and front letters.
  bool harmony_filter_ = false;
  std::size_t back_ = 0;
  std::size_t front_ = 0;
  std::vector<Edit> edits_;
  // Where each part begins in `edits_`.
  std::vector<std::size_t> parts_;
};

}  // namespace ime::engine
