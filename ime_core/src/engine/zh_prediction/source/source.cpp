/*
 * Sets up the state of one prediction query and answers its basic questions about words. Creation
 * takes the static index from the engine's assets or builds it, merges the block lists into one
 * set of vocabulary indexes, and adds the evidence catalog. Text lookups then run a cancellable
 * binary search over the byte-sorted lexicon and fall back to the catalog's external words, while
 * the reverse direction turns a word id back into text. Between queries the per-query caches are
 * emptied and the shared index is kept.
 */
#include "engine/zh_prediction/source/source.h"

#include <utility>

#include "base/fatal.h"
#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"
#include "engine/engine/engine.h"

namespace ime::zh_prediction::source {

namespace {

// The engine's static index, built and offered to its assets when no
// source built it before; `built` tells which happened.
Result<std::shared_ptr<const StaticIndex>> shared_static_index(const engine::EngineAssets& assets,
                                                               const ImeQueryToken* token, bool& built) {
  built = false;
  if (std::shared_ptr<const StaticIndex> cached = assets.zh_prediction_static_index.get()) return cached;
  IME_TRY_ASSIGN(index, StaticIndex::build(assets.lexicon, token));
  // A cancellation that arrives during the build is caught here, before the index is offered to
  // the assets.
  IME_TRY(check(token));
  // Another source may have offered its index meanwhile: the first one kept
  // is the one every source shares.
  std::shared_ptr<const StaticIndex> kept =
      assets.zh_prediction_static_index.store(std::make_shared<const StaticIndex>(std::move(index)));
  if (!kept) return fail(kMissingStaticIndex);
  built = true;
  return kept;
}

// Adds the vocabulary index of every word of the set that the lexicon holds.
template <class Words>
Status add_blocked(const format::Lexicon& lexicon, const Words& words, std::set<std::uint32_t>& ids,
                   const ImeQueryToken* token) {
  for (const auto& word : words) {
    IME_TRY(check(token));
    // Words outside the lexicon have no index and are passed over, and the set absorbs a word
    // named by several lists.
    if (const std::optional<std::uint32_t> id = lexicon.word_id(word)) ids.insert(*id);
  }
  return {};
}

}  // namespace

Result<Source> Source::create(const engine::Engine& engine, const ImeQueryToken* token) {
  IME_TRY(check(token));
  const engine::EngineAssets& assets = engine.assets();
  bool built = false;
  IME_TRY_ASSIGN(index, shared_static_index(assets, token, built));

  std::set<std::uint32_t> blocked;
  IME_TRY(add_blocked(assets.lexicon, assets.side.block_entries, blocked, token));
  IME_TRY(add_blocked(assets.lexicon, assets.side.block_words, blocked, token));
  // An engine may have no user model; then its own two lists are the only ones that count.
  if (const user_model::UserModel* model = engine.user()) {
    IME_TRY(add_blocked(assets.lexicon, model->model().block_list.blocked, blocked, token));
    IME_TRY(add_blocked(assets.lexicon, model->model().block_list.block_word, blocked, token));
  }

  IME_TRY_ASSIGN(catalog, evidence::EvidenceCatalog::create(engine, token));

  // The constructor sets just the engine pointer and the catalog. The accessors dereference the
  // index pointers without a check, so these must all be filled in before the source is returned.
  Source source(engine, std::move(catalog));
  source.prefix_sums_ = index->prefix_sums;
  source.first_chars_ = index->first_chars;
  source.root_ = index->root;
  source.first_descending_ = index->first_descending;
  source.scale_ = index->scale;
  source.bmp_groups_ = index->bmp_groups;
  source.astral_groups_ = index->astral_groups;
  source.blocked_ids_ = std::move(blocked);
  auto empty = std::make_shared<FilteredPrefix>();
  empty->index = std::make_shared<const PrefixIndex>();
  source.empty_filtered_ = std::move(empty);
  // The cost of making the index is booked only by the source that built it, so that sources
  // sharing it do not report it again. Its size is reported by every source.
  if (built) {
    source.stats_.init_words = index->words;
    source.stats_.init_unigram_items = index->words;
    source.stats_.init_elapsed_ns = index->build_ns;
  }
  source.stats_.index_bytes = index->index_bytes;
  return source;
}

// Words before lo are below the text and words from hi on are not, until both meet at the answer.
// If word 3 of 5 is the first not below the text, the probes are 2, 4 and 3, and the result is 3.
Result<std::uint32_t> Source::lower_bound_controlled(std::string_view text, std::uint32_t lo,
                                                     std::uint32_t hi, const ImeQueryToken* token) {
  const format::Lexicon& lexicon = engine_->assets().lexicon;
  while (lo < hi) {
    IME_TRY(check(token));
    saturating_add(stats_.range_comparisons);
    saturating_add(stats_.word_visits);
    // Halving the distance instead of the sum keeps the midpoint from overflowing 32 bits.
    const std::uint32_t mid = lo + (hi - lo) / 2;
    // string_view orders bytes as unsigned, a shorter common prefix first.
    if (lexicon.word_bytes(mid) < text)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

Result<VocabularyPosition> Source::word_id_controlled(std::string_view text, const ImeQueryToken* token) {
  IME_TRY(check(token));
  saturating_add(stats_.word_id_calls);
  const std::uint32_t words = vocabulary_size();
  IME_TRY_ASSIGN(lo, lower_bound_controlled(text, 0, words, token));
  // A text above every word ends the search at the vocabulary size, where there is no word to read
  // and compare.
  if (lo >= words) return VocabularyPosition{false, lo};
  saturating_add(stats_.word_visits);
  return VocabularyPosition{engine_->assets().lexicon.word_bytes(lo) == text, lo};
}

VocabularyPosition Source::word_id(std::string_view text) {
  // Without a token nothing can cancel the search, and cancellation is its only failure, so an
  // error here is treated as fatal.
  Result<VocabularyPosition> position = word_id_controlled(text, nullptr);
  if (!position.ok()) fatal("uncancellable word-ID lookup");
  return *position;
}

Result<std::optional<WordId>> Source::vocabulary_id(std::string_view text, const ImeQueryToken* token) {
  IME_TRY_ASSIGN(position, word_id_controlled(text, token));
  // The lexicon is asked first, so a text known to both gets its lexicon id.
  if (position.found) return std::optional<WordId>(WordId::lexicon(position.position));
  if (const std::optional<std::uint32_t> external = catalog_.external_id(text))
    return std::optional<WordId>(WordId::external(*external));
  return std::optional<WordId>();
}

// The index is not checked here; callers must keep it below the vocabulary size, as surface() does
// before calling.
std::string_view Source::word(std::uint32_t index) {
  saturating_add(stats_.word_visits);
  return engine_->assets().lexicon.word(index);
}

Result<std::string_view> Source::surface(WordId word) {
  switch (word.kind) {
    case WordId::Kind::kLexicon:
      // An index past the vocabulary leaves the switch and fails in the same way as the context
      // markers.
      if (word.index < vocabulary_size()) return this->word(word.index);
      break;
    case WordId::Kind::kExternal:
      return catalog_.external_word(word.index);
    case WordId::Kind::kSentenceStart:
    case WordId::Kind::kNoContext:
      break;
  }
  return fail(kInvalidTargetWordId);
}

Status Source::check_context(const Context& context) {
  for (const std::optional<WordId>& word : {context.far, std::optional<WordId>(context.near)}) {
    if (word && (word->kind == WordId::Kind::kLexicon || word->kind == WordId::Kind::kExternal)) {
      // Only success matters here; the text itself is discarded.
      IME_TRY(surface(*word));
    }
  }
  return {};
}

Result<std::size_t> Source::evidence_at_with_digit(std::string_view context, bool digit,
                                                   const ImeQueryToken* token) {
  return catalog_.at_with_digit(*engine_, context, digit, token);
}

// The caches must go together: q_cache_ is keyed by evidence id among other things, and those ids
// refer to the catalog rows cleared here. Rows and prefixes already handed out as shared pointers
// stay alive with their holders.
void Source::reset_query() {
  observation_.reset();
  catalog_.clear_rows();
  bigram_rows_.clear();
  trigram_rows_.clear();
  q_cache_.clear();
  prefix_cache_.clear();
  empty_prefixes_.clear();
  global_filter_cache_.clear();
  uni_cache_.clear();
  owned_rows_.clear();
  stats_.reset_query_counters();
}

}  // namespace ime::zh_prediction::source
