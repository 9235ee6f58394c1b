#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace ime::zh_prediction::source {

// A word of the prediction source, or one of the two context markers.
// Ordered by kind in the order below, then by index.
struct WordId {
  enum class Kind : std::uint8_t {
    kLexicon = 0,        // index into the lexicon's vocabulary
    kExternal = 1,       // index into the source's table of extra words
    kSentenceStart = 2,  // marker: the text begins a sentence
    kNoContext = 3,      // marker: nothing before is known
  };

  Kind kind = Kind::kNoContext;
  std::uint32_t index = 0;  // 0 for the markers

  static constexpr WordId lexicon(std::uint32_t index) { return {Kind::kLexicon, index}; }
  static constexpr WordId external(std::uint32_t index) { return {Kind::kExternal, index}; }
  static constexpr WordId sentence_start() { return {Kind::kSentenceStart, 0}; }
  static constexpr WordId no_context() { return {Kind::kNoContext, 0}; }

  friend constexpr auto operator<=>(const WordId&, const WordId&) = default;
};

// The two-word context of a next word: the word before the last one (none
// at the start) and the last word. Ordered by the earlier word, none first,
// then by the last word.
struct Context {
  std::optional<WordId> far;
  WordId near;

  friend constexpr auto operator<=>(const Context&, const Context&) = default;
};

}  // namespace ime::zh_prediction::source
