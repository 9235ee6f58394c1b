/*
 * Computes the score bonuses for input typed as syllable initials, by testing whether the
 * characters found spell a known word. Two functions judge a row of single-character arcs, one for
 * each keyboard layout, and whole_terminal_score gives the same amounts to one word that covers
 * the whole input. The full-keyboard cases share has_initial_word_reading, while the keypad cases
 * ask the lexicon alone. Nothing is stored between calls.
 */
#include "engine/realtime_product/initial_priors.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "chinese/pinyin/keys.h"
#include "engine/zh_realtime/pairs.h"
#include "engine/zh_realtime/word_arc.h"
#include "text/utf8.h"

namespace ime::realtime_product {
namespace {

// Per character of a dictionary word typed as initials.
constexpr double kInitialBonus = 3.5;

bool lexicon_word(const engine::Engine& engine, std::string_view text) {
  return engine.assets().lexicon.word_id(text).has_value();
}

// The first letter of each syllable of the reading; none when a syllable
// is empty.
std::optional<std::string> initials_of(std::string_view reading) {
  // The pieces "ni" and "hao" give "nh".
  std::string initials;
  for (const std::string_view piece : pinyin::split_reading(reading)) {
    if (piece.empty()) return std::nullopt;
    initials.push_back(piece.front());
  }
  return initials;
}

}  // namespace

std::pair<double, std::size_t> t9_initial_dictionary_prior(const engine::Engine& engine, std::uint32_t layout,
                                                           std::uint8_t mode, std::uint8_t flags,
                                                           std::span<const std::string_view> texts) {
  // Two characters that spell a lexicon word give 3.5 × 2 + 1 = 8, returned as (8, 2).
  if (layout != pinyin::kLayoutT9 || !zh_realtime::pairs::initials(mode, flags) || texts.size() < 2)
    return {0.0, 0};
  std::string word;
  for (const std::string_view text : texts) {
    // One text of any other length than a single character voids the bonus for the whole row.
    if (utf8::count(text) != 1) return {0.0, 0};
    word += text;
  }
  if (!lexicon_word(engine, word)) return {0.0, 0};
  const std::size_t n = texts.size();
  return {kInitialBonus * static_cast<double>(n) + 1.0, n};
}

std::pair<double, std::size_t> qwerty_initial_dictionary_prior(
    const engine::Engine& engine, std::uint32_t layout, std::uint8_t mode, std::uint8_t flags,
    std::span<const std::string_view> texts, std::span<const std::string_view> readings,
    std::span<const std::uint8_t> arc_modes, std::span<const std::uint8_t> arc_flags) {
  const std::size_t n = texts.size();
  // The size tests also protect the loop below, which indexes all four spans with the same `i`.
  if (layout != pinyin::kLayoutFull || !zh_realtime::pairs::initials(mode, flags) || n <= 1 ||
      readings.size() != n || arc_modes.size() != n || arc_flags.size() != n)
    return {0.0, 0};
  std::string word;
  std::string reading;
  std::string initials;
  for (std::size_t i = 0; i < n; ++i) {
    // The mode and flags of the whole row are not enough: each arc must itself be typed as an
    // initial.
    if (!zh_realtime::pairs::initials(arc_modes[i], arc_flags[i]) || utf8::count(texts[i]) != 1)
      return {0.0, 0};
    word += texts[i];
    // Joined with apostrophes to form one reading for the user-word test, which compares the full
    // reading rather than the initials.
    if (i > 0) reading += '\'';
    reading += readings[i];
    if (!readings[i].empty()) initials.push_back(readings[i].front());
  }
  if (!has_initial_word_reading(engine, word, reading, initials)) return {0.0, 0};
  // Three characters give 3.5 × 2 = 7, returned as (7, 2).
  return {kInitialBonus * static_cast<double>(n - 1), n - 1};
}

bool has_initial_word_reading(const engine::Engine& engine, std::string_view word, std::string_view reading,
                              std::string_view initials) {
  // The user's words are tried first and must match the reading. If that fails, the word can still
  // pass as a lexicon word, where only the initials count.
  if (const user_model::ZhUserWord* user = engine.zh_user_words().by_text(word);
      user && user->has_reading(reading))
    return true;
  const auto id = engine.assets().lexicon.word_id(word);
  if (!id) return false;
  // The lookup covers the whole table and gets no token, so it cannot be cancelled; a failure here
  // is therefore fatal.
  auto listed = engine::Engine::translit_exact_ids_in_controlled(engine.assets(), ";" + std::string(initials),
                                                                 engine.assets().translit.size(), nullptr);
  if (!listed) fatal("uncancellable transliteration lookup");
  return std::find(listed->begin(), listed->end(), *id) != listed->end();
}

terminal_score::TerminalScore whole_terminal_score(const engine::Engine& engine, std::uint32_t layout,
                                                   bool exact, std::uint8_t mode, std::uint8_t flags,
                                                   std::string_view reading, std::string_view word,
                                                   bool zero) {
  if (zero) return {};
  // At most one of the two terms becomes nonzero: `x` on the keypad, `h` on the full keyboard.
  double x = 0.0;
  double h = 0.0;
  const std::size_t n = utf8::count(word);
  const bool initials_only = zh_realtime::pairs::initials(mode, flags);
  constexpr std::uint8_t kEdited =
      zh_realtime::kSwappedFlag | zh_realtime::kInexactFlag | zh_realtime::kCorrectedFlag;
  // Tested before the initials case, so an unedited exact match on the keypad gets 1 even if it
  // was typed as initials.
  if (layout == pinyin::kLayoutT9 && exact && (flags & kEdited) == 0) {
    x = 1.0;
  } else if (layout == pinyin::kLayoutT9 && initials_only) {
    if (n >= 2 && lexicon_word(engine, word)) x = kInitialBonus * static_cast<double>(n) + 1.0;
  } else if (layout == pinyin::kLayoutFull && initials_only && n >= 2) {
    const std::vector<std::string_view> pieces = pinyin::split_reading(reading);
    const auto initials = initials_of(reading);
    // There must be one syllable for each character and no empty syllable. A word of two
    // characters then gets 3.5 × 1 = 3.5.
    if (pieces.size() == n && initials && has_initial_word_reading(engine, word, reading, *initials))
      h = kInitialBonus * static_cast<double>(n - 1);
  }
  const terminal_score::TerminalOperation operations[] = {{false, x}, {false, h}};
  return terminal_score::TerminalScore(operations);
}

}  // namespace ime::realtime_product
