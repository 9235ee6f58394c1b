// New Chinese words that reach the engine outside the lexicon: a committed
// composition with its reading, words learned into the runtime, and readings
// guessed for imported words.

#include "engine/engine/engine.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "chinese/pinyin/keys.h"
#include "text/chinese_char.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace ime::engine {
namespace {

// Both bounds are inclusive and count characters, not bytes: a single character is refused, and so
// is a run of nine.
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
    // Without another apostrophe the piece runs to the end, and the next start then lies past it,
    // which ends the loop. Two apostrophes in a row, as in "ni''hao", leave an empty piece that is
    // not pushed.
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

// Accepts a composition only when it is a short Chinese run with exactly one syllable per
// character and each syllable is known to the full layout's key table. All these checks come
// before any learning, so a composition refused by them changes nothing. The outcome then tells
// whether the lexicon already listed the reading.
ZhLearnOutcome Engine::zh_learn_composition(std::string_view text, std::string_view reading) {
  if (!assets_->zh) return ZhLearnOutcome::kDeclined;
  const std::string word(trim_white_space(text));
  if (!is_short_chinese_run(word)) return ZhLearnOutcome::kDeclined;
  const std::vector<std::string> pieces = reading_pieces(reading);
  if (pieces.size() != utf8::count(word)) return ZhLearnOutcome::kDeclined;
  std::string joined;
  for (const std::string& piece : pieces) {
    if (assets_->zh->table->ids_by_keys(piece, pinyin::kLayoutFull).empty()) return ZhLearnOutcome::kDeclined;
    // Joining the pieces again gives the lexicon check and the learning step the same spelling,
    // without stray apostrophes.
    if (!joined.empty()) joined += '\'';
    joined += piece;
  }

  // A reading that the lexicon already lists is not passed on as new: the word is still learned,
  // but `with_reading` is false.
  const bool known = lexicon_lists_reading(word, joined);
  const double time = seconds_now();
  const bool learned = user_ ? user_->learn_zh_word(word, joined, !known, time)
                             : zh_learn_word_volatile(word, joined, !known, time);
  if (!learned) return ZhLearnOutcome::kDeclined;
  return known ? ZhLearnOutcome::kKnownReading : ZhLearnOutcome::kNewReading;
}

// Looks for the word's id among the ids listed under the reading, so a word outside the lexicon
// gives false whatever the reading.
bool Engine::lexicon_lists_reading(std::string_view word, std::string_view reading) const {
  const std::optional<std::uint32_t> id = assets_->lexicon.word_id(word);
  if (!id) return false;
  const std::vector<std::uint32_t> listed = translit_exact_ids_pub(reading);
  return std::find(listed.begin(), listed.end(), *id) != listed.end();
}

// Learns into the runtime, for an engine without a user model. The block check comes first so that
// a blocked word is not even counted; the word is then counted whether or not its reading is to be
// stored.
bool Engine::zh_learn_word_volatile(const std::string& text, const std::string& reading, bool with_reading,
                                    double time) {
  if (assets_->side.block_words.contains(text)) return false;
  EngineRuntime& runtime = runtime_mut();
  runtime.personal.count_word(text);
  if (!with_reading) return true;
  runtime.zh_words.add(text, reading, 1.0, time);
  // The set reports whether the reading is new for this text, and only then is the derived word
  // list rebuilt. A repeated reading still reaches `zh_words` above.
  if (runtime.reading_support[text].insert(reading).second)
    runtime.reading_support_words = user_model::ZhUserWords::from_reading_support(runtime.reading_support);
  return true;
}

// Guesses readings for words the lexicon lacks by joining the best single-syllable reading of each
// character; neighbouring characters do not influence the choice. It first collects the
// characters, then scores their codes in one index walk, then builds the words. A word that cannot
// be completed is left out of the result.
std::unordered_map<std::string, std::string> Engine::zh_infer_readings_batch(
    std::span<const std::string> words) const {
  const format::Lexicon& lexicon = assets_->lexicon;
  // Each character's best single-syllable reading so far; none found while
  // the code is empty.
  struct CharReading {
    std::string_view code;
    double score = -std::numeric_limits<double>::infinity();
  };
  std::unordered_map<std::uint32_t, CharReading> readings;
  std::vector<std::pair<std::string_view, std::vector<std::uint32_t>>> kept;
  for (const std::string& input : words) {
    const std::string_view word = trim_white_space(input);
    if (!is_short_chinese_run(word) || lexicon.word_id(word)) continue;
    std::vector<std::uint32_t> characters;
    for (std::size_t at = 0; at < word.size();) {
      const std::size_t start = at;
      utf8::next(word, at);
      const std::optional<std::uint32_t> id = lexicon.word_id(word.substr(start, at - start));
      // Stopping early leaves fewer ids than characters, and the count check after the loop then
      // drops the word.
      if (!id) break;
      characters.push_back(*id);
    }
    if (characters.size() != utf8::count(word)) continue;
    // Only characters of kept words are entered, so the index walk scores nothing else, and a
    // character shared by several words is entered once.
    for (const std::uint32_t id : characters) readings.try_emplace(id);
    kept.emplace_back(word, std::move(characters));
  }
  if (kept.empty()) return {};

  // One walk over the whole index, however many words there are.
  const translit::TranslitIndex& index = assets_->translit;
  for (std::size_t i = 0; i < index.size(); ++i) {
    const auto found = readings.find(index.word_at(i));
    if (found == readings.end()) continue;
    const std::string_view code = index.code_at(i);
    // Only codes of one syllable may compete, so a code that holds an apostrophe is passed over.
    if (code.empty() || code.starts_with(';') || code.find('\'') != std::string_view::npos) continue;
    const double score = zh_reading_ln(found->first, code);
    CharReading& best = found->second;
    // The first code is taken whatever its score. After that a higher score wins, and a tie goes
    // to the code that sorts first, so the result does not depend on index order: at equal scores
    // "hao" beats "he".
    if (best.code.empty() || score > best.score || (score == best.score && code < best.code))
      best = {code, score};
  }

  std::unordered_map<std::string, std::string> inferred;
  for (const auto& [word, characters] : kept) {
    std::string reading;
    bool complete = true;
    for (const std::uint32_t id : characters) {
      const std::string_view code = readings.at(id).code;
      // One character without a code is enough to drop the whole word, so no partial reading is
      // returned.
      complete = complete && !code.empty();
      if (!reading.empty()) reading += '\'';
      reading += code;
    }
    if (complete) inferred.insert_or_assign(std::string(word), std::move(reading));
  }
  return inferred;
}

}  // namespace ime::engine
