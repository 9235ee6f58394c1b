// Learning a committed Chinese composition with its reading.

#include "engine/engine/engine.h"

#include <algorithm>
#include <chrono>

#include "chinese/pinyin/keys.h"
#include "text/chinese_char.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace ime::engine {
namespace {

constexpr std::size_t kMinComposedChars = 2;
constexpr std::size_t kMaxComposedChars = 8;

bool is_short_chinese_run(std::string_view text) {
  const std::u32string chars = utf8::decode(text);
  if (chars.size() < kMinComposedChars || chars.size() > kMaxComposedChars) return false;
  for (const char32_t c : chars) {
    if (!is_chinese_char(c)) return false;
  }
  return true;
}

// The reading's syllables: outer white space and apostrophes dropped, "v"
// after j, q, x and y read as "u", empty pieces dropped.
std::vector<std::string> reading_pieces(std::string_view reading) {
  std::string_view trimmed = trim_white_space(reading);
  while (trimmed.starts_with('\'')) trimmed.remove_prefix(1);
  while (trimmed.ends_with('\'')) trimmed.remove_suffix(1);
  const std::string canonical = pinyin::canonical_input(trimmed);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= canonical.size()) {
    const std::size_t end = std::min(canonical.find('\'', start), canonical.size());
    if (end > start) pieces.push_back(canonical.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// Seconds since the Unix epoch with their fraction; 0 before the epoch.
double seconds_now() {
  const std::chrono::duration<double> since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::max(since_epoch.count(), 0.0);
}

}  // namespace

ZhLearnOutcome Engine::zh_learn_composition(std::string_view text, std::string_view reading) {
  if (!assets_->zh) return ZhLearnOutcome::kDeclined;
  const std::string word(trim_white_space(text));
  if (!is_short_chinese_run(word)) return ZhLearnOutcome::kDeclined;
  const std::vector<std::string> pieces = reading_pieces(reading);
  if (pieces.size() != utf8::count(word)) return ZhLearnOutcome::kDeclined;
  std::string joined;
  for (const std::string& piece : pieces) {
    if (assets_->zh->table->ids_by_keys(piece, pinyin::kLayoutFull).empty()) return ZhLearnOutcome::kDeclined;
    if (!joined.empty()) joined += '\'';
    joined += piece;
  }

  const bool known = lexicon_lists_reading(word, joined);
  const double time = seconds_now();
  const bool learned = user_ ? user_->learn_zh_word(word, joined, !known, time)
                             : zh_learn_word_volatile(word, joined, !known, time);
  if (!learned) return ZhLearnOutcome::kDeclined;
  return known ? ZhLearnOutcome::kKnownReading : ZhLearnOutcome::kNewReading;
}

bool Engine::lexicon_lists_reading(std::string_view word, std::string_view reading) const {
  const std::optional<std::uint32_t> id = assets_->lexicon.word_id(word);
  if (!id) return false;
  const std::vector<std::uint32_t> listed = translit_exact_ids_pub(reading);
  return std::find(listed.begin(), listed.end(), *id) != listed.end();
}

bool Engine::zh_learn_word_volatile(const std::string& text, const std::string& reading, bool with_reading,
                                    double time) {
  if (assets_->side.block_words.contains(text)) return false;
  EngineRuntime& runtime = runtime_mut();
  runtime.personal.count_word(text);
  if (!with_reading) return true;
  runtime.zh_words.add(text, reading, 1.0, time);
  if (runtime.reading_support[text].insert(reading).second)
    runtime.reading_support_words = user_model::ZhUserWords::from_reading_support(runtime.reading_support);
  return true;
}

}  // namespace ime::engine
