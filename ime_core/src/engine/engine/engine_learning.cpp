// Learning of an engine view: the recency cache, the attached user model or
// the fallback counts, and the save after a commit.

#include "engine/engine/engine.h"

#include <optional>

#include "text/utf8.h"
#include "user/user_model/learned_pairs.h"

namespace ime::engine {
namespace {

// The stem of a word the lexicon lacks: the word without the first suffix of
// the suffix table that ends it and leaves more than one character, when
// that rest is a lexicon word. Only the first such suffix is tried.
std::optional<std::string> lexicon_stem(const EngineAssets& assets, const std::string& word) {
  const std::vector<SuffixEntry>& suffixes = assets.suffixes.suffix_entries;
  if (suffixes.empty() || assets.lexicon.word_id(word)) return std::nullopt;
  const std::size_t chars = utf8::count(word);
  for (const SuffixEntry& suffix : suffixes) {
    if (utf8::count(suffix.text) + 1 >= chars || !word.ends_with(suffix.text)) continue;
    std::string rest = word.substr(0, word.size() - suffix.text.size());
    if (!assets.lexicon.word_id(rest)) return std::nullopt;
    return rest;
  }
  return std::nullopt;
}

// Walks learned words along their pair chain: a block word is skipped and
// cuts the chain; every other word is counted, then paired with the word
// before it unless the block list forbids the pair or the word learns no
// pair into it.
template <class CountWord, class CountPair>
void walk_chain(const std::vector<std::string>& words, std::optional<std::string> previous,
                const SideTables& side, CountWord count_word, CountPair count_pair) {
  for (std::size_t at = 0; at < words.size(); ++at) {
    const std::string& word = words[at];
    if (side.block_words.contains(word)) {
      previous.reset();
      continue;
    }
    count_word(word);
    if (previous && !side.pair_blocked(*previous, word) && user_model::learns_pair_into(words, at))
      count_pair(*previous, word);
    previous = word;
  }
}

}  // namespace

void Engine::learn_incremental(const std::vector<std::string>& words, const std::vector<std::string>& context,
                               double decay) {
  // Incognito means no learning of any kind, the recency cache included.
  if (words.empty() || (user_ && user_->model().incognito)) return;
  std::vector<std::string> typed;
  typed.reserve(words.size());
  for (const std::string& word : words) typed.push_back(norm_token(word));
  std::vector<std::string> before;
  before.reserve(context.size());
  for (const std::string& word : context) before.push_back(norm_token(word));

  const SideTables& side = assets_->side;
  const bool new_sentence = before.empty();
  std::optional<std::string> first_previous;
  if (!new_sentence && !side.block_words.contains(before.back())) first_previous = before.back();

  if (cache_gamma_ > 0) {
    RecencyCache& cache = runtime_mut().cache;
    if (new_sentence) cache.fade();
    walk_chain(
        typed, first_previous, side,
        [&](const std::string& word) {
          cache.count_word(word);
          if (const auto stem = lexicon_stem(*assets_, word)) cache.count_stem(*stem);
        },
        [&](const std::string& previous, const std::string& word) { cache.count_pair(previous, word); });
  }

  if (user_) {
    user_->learn_incremental(typed, before, decay);
    return;
  }
  FallbackCounts& personal = runtime_mut().personal;
  if (new_sentence && decay < 1) personal.decay(decay);
  walk_chain(
      typed, first_previous, side, [&](const std::string& word) { personal.count_word(word); },
      [&](const std::string& previous, const std::string& word) {
        personal.pairs.increment(previous, word, std::nullopt);
      });
}

Result<bool> Engine::learn_committed(const std::vector<std::string>& words,
                                     const std::vector<std::string>& context, double decay,
                                     const std::optional<ZhCompositionText>& composition) {
  learn_incremental(words, context, decay);
  const bool composed = composition && zh_learn_composition(composition->text, composition->reading) !=
                                           ZhLearnOutcome::kDeclined;
  if ((!words.empty() || composed) && user_) {
    const user_model::ModelSaveOutcome saved = user_->save();
    if (saved.kind == user_model::ModelSaveOutcome::Kind::kFailed) return *saved.error;
  }
  return composed;
}

}  // namespace ime::engine
