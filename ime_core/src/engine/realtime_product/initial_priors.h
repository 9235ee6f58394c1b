#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "certified/terminal_score/terminal_score.h"
#include "engine/engine/engine.h"

namespace ime::realtime_product {

// Bonuses for input typed as initials, one key per syllable, when the
// characters found spell a dictionary word: the sooner such a word is the
// first row, the fewer keys the user needs. Each gives (bonus, characters)
// or (0, 0) when its conditions fail.

// Keypad: one character per arc, at least two, spelling a lexicon word:
// (3.5 n + 1, n).
std::pair<double, std::size_t> t9_initial_dictionary_prior(const engine::Engine& engine, std::uint32_t layout,
                                                           std::uint8_t mode, std::uint8_t flags,
                                                           std::span<const std::string_view> texts);

// Full keyboard: n > 1 single characters, each an abbreviated arc typed as
// its initial only, whose readings make a word of the lexicon or of the
// user: (3.5 (n - 1), n - 1).
std::pair<double, std::size_t> qwerty_initial_dictionary_prior(
    const engine::Engine& engine, std::uint32_t layout, std::uint8_t mode, std::uint8_t flags,
    std::span<const std::string_view> texts, std::span<const std::string_view> readings,
    std::span<const std::uint8_t> arc_modes, std::span<const std::uint8_t> arc_flags);

// Whether the word is a user word learnt under exactly that reading, or a
// lexicon word listed under the initials.
bool has_initial_word_reading(const engine::Engine& engine, std::string_view word, std::string_view reading,
                              std::string_view initials);

// The terminal terms of a word over the whole input: +1 for an exact match
// on the keypad, or the dictionary bonus of a word typed as initials; none
// at all with `zero`.
terminal_score::TerminalScore whole_terminal_score(const engine::Engine& engine, std::uint32_t layout,
                                                   bool exact, std::uint8_t mode, std::uint8_t flags,
                                                   std::string_view reading, std::string_view word,
                                                   bool zero);

}  // namespace ime::realtime_product
