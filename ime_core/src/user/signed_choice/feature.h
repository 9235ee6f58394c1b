#pragma once

#include <compare>
#include <string>

#include "base/result.h"
#include "user/signed_choice/error.h"

namespace ime::signed_choice {

// What a signed weight belongs to: one word, or a word chosen right after
// another. Ordered kind first (every word before every pair), then by the
// texts' bytes.
struct Feature {
  enum class Kind { kWord, kPair };

  Kind kind = Kind::kWord;
  std::string first;   // the word, or the previous word of a pair
  std::string second;  // the next word of a pair; empty for a word

  static Feature word(std::string text) { return {Kind::kWord, std::move(text), {}}; }
  static Feature pair(std::string previous, std::string next) {
    return {Kind::kPair, std::move(previous), std::move(next)};
  }

  // Every text nonempty and free of NUL.
  Status validate() const;

  auto operator<=>(const Feature&) const = default;
  bool operator==(const Feature&) const = default;
};

// Nonempty and free of NUL: the rule for feature texts and writer identities.
bool valid_signed_text(const std::string& text);

}  // namespace ime::signed_choice
