#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ime::choice_receipt {

// The Chinese query a realtime analysis answers: what was typed, after what,
// and how the page is asked for. A query made from a trace asks for no
// syllable row, one row, and neither mode.
struct ChoiceQuery {
  std::string keys;
  std::vector<std::string> context;  // the words before the caret, oldest first
  std::uint64_t syllable_top_k = 0;
  std::uint64_t desired_count = 1;  // rows asked for
  std::uint32_t layout = 0;
  std::uint32_t fuzzy_mask = 0;
  bool traditional = false;
  // The two mode bytes; both 0 in an ordinary query.
  std::uint8_t characters_only = 0;
  std::uint8_t full_spelling = 0;

  bool ordinary() const { return characters_only == 0 && full_spelling == 0; }
};

// The part of a query that a receipt binds to and keeps.
struct OwnedChoiceQuery {
  std::string keys;
  std::vector<std::string> context;
  std::uint32_t layout = 0;
  std::uint32_t fuzzy_mask = 0;
  bool traditional = false;

  static OwnedChoiceQuery from(const ChoiceQuery& query) {
    return {query.keys, query.context, query.layout, query.fuzzy_mask, query.traditional};
  }
  // This query with other keys and context (a prospective query).
  OwnedChoiceQuery with_keys_context(std::string new_keys, std::vector<std::string> new_context) const {
    return {std::move(new_keys), std::move(new_context), layout, fuzzy_mask, traditional};
  }
  // Whether the borrowed query asks the same: texts compared by bytes.
  bool matches(const ChoiceQuery& query) const {
    return layout == query.layout && fuzzy_mask == query.fuzzy_mask && traditional == query.traditional &&
           keys == query.keys && context == query.context;
  }

  friend bool operator==(const OwnedChoiceQuery&, const OwnedChoiceQuery&) = default;
};

}  // namespace ime::choice_receipt
