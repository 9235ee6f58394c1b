// Correction: lexicon words near the typed word by its fuzzy variants, words
// beginning like them, and a stem with a known suffix where the typed word
// misspells one of the two. A typed lexicon word stays first.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/fatal.h"
#include "data/query_norm/morphology.h"
#include "engine/engine/completion_p.h"
#include "engine/engine/query_scoring_p.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

// The typed word is put in front by position, so this score does not decide its place.
constexpr double kTypedScore = 1.0;
// A near word replaces a typed lexicon word only when this many times as
// frequent.
constexpr std::uint64_t kReplaceFactor = 20;
// Gives the shortened text a weight of exp(-2), about 0.135.
constexpr double kDroppedLastCost = 0.5;
constexpr std::size_t kBucketIds = 10;
constexpr double kVariantPrefixFactor = 0.7;
constexpr double kBaseFactor = 0.16;
constexpr double kSuffixFactor = 0.3;
constexpr double kSuffixRepairCost = 0.5;
constexpr std::uint32_t kMinStemCount = 20;
constexpr std::size_t kMorphKept = 8;

using Variants = std::vector<FuzzyPrefix>;

// Turns a cost into a factor: 0 gives 1, 0.35 gives about 0.247 and 0.5 about 0.135, so costs that
// add up multiply their weights.
double weight_of(double cost) { return std::exp(-4 * cost); }
// The class 'n' goes with every other class; two different classes agree only when one of them is
// 'n'.
bool agree(char a, char b) { return a == b || a == 'n' || b == 'n'; }

// Serves one query: `candidates_` and `built_` fill up as the steps run and are not cleared, so
// each call makes a new object. It holds references to the engine and its assets, which must
// outlive it.
class Correction {
 public:
  Correction(const Engine& engine, std::string q, const ImeQueryToken* token)
      : engine_(engine), assets_(engine.assets()), q_(std::move(q)), token_(token) {}

  bool blocked_text(std::string_view text) const {
    return assets_.side.block_entries.contains(std::string(text));
  }
  bool block_word(std::string_view text) const {
    return assets_.side.block_words.contains(std::string(text));
  }
  bool on(std::uint32_t recall_switch) const { return (engine_.recall_flags() & recall_switch) != 0; }
  Variants variants(std::string_view text) const { return engine_.fuzzy_prefixes_budget(text, true); }

  // The typed lexicon word first, then near words far more frequent.
  CandidateList known_word(std::uint32_t typed, const QueryScoring& scoring, std::uint32_t count) {
    const format::Lexicon& lexicon = assets_.lexicon;
    // The 64-bit factor makes the product 64-bit. With a typed count of 50 a near word needs at
    // least 1000; with a typed count of 0 any lexicon variant is frequent enough.
    const std::uint64_t needed = kReplaceFactor * lexicon.unigram(typed);
    for (const auto& [variant, cost] : variants(q_)) {
      if (variant == q_) continue;
      const auto id = lexicon.word_id(variant);
      if (!id || lexicon.unigram(*id) < needed || blocked_text(variant) || block_word(variant)) continue;
      const double p = scoring.has_probability_context() ? scoring.context_probability(*id)
                                                         : engine_.p_uni_gated(*id, false);
      candidates_.raise(lexicon.word(*id), weight_of(cost) * p);
    }
    drop_blocked();
    std::vector<ScoredView> rows = candidates_.rows();
    // Nothing is cut here, since the limit is the number of rows; the call is for the order. The
    // typed word goes in front afterwards and counts towards `count`, so a count of 1 returns it
    // alone.
    keep_best(rows, rows.size());
    rows.insert(rows.begin(), {q_, kTypedScore});
    if (rows.size() > count) rows.resize(count);
    return to_candidates(rows);
  }

  // For text that is not a lexicon word. Each variant is used both as a whole word and as a
  // prefix, then the typed text's own bucket and the stem and suffix words join the same map, and
  // the block filter and the cut to `count` come last, so blocked words take up no rows.
  Result<CandidateList, QueryCancelled> near_words(const QueryScoring& scoring, std::uint32_t count) {
    const format::Lexicon& lexicon = assets_.lexicon;
    Variants all = variants(q_);
    // Also tries the text without its last character, for a wrong or extra final letter: "helpp"
    // gives "help". Three characters are required so that at least two remain, and decoding first
    // keeps a multi-byte character whole.
    if (on(Engine::kRecallFuzzy) && on(Engine::kRecallEdit) && utf8::count(q_) >= 3) {
      const std::u32string chars = utf8::decode(q_);
      all.push_back({utf8::encode(std::u32string_view(chars).substr(0, chars.size() - 1)), kDroppedLastCost});
    }
    for (const auto& [variant, cost] : all) {
      if (cancelled(token_)) return QueryCancelled{};
      const double weight = weight_of(cost);
      if (const auto id = lexicon.word_id(variant))
        candidates_.raise(lexicon.word(*id), weight * scoring.lexicon_score(*id, scoring.p(*id)));
      // A word that merely begins like the variant gets less than the variant itself: at cost 0.35
      // the factor is 0.7 times 0.247, about 0.173, on top of the smaller base in `raise_bucket`.
      raise_bucket(scoring, variant, kVariantPrefixFactor * weight);
    }
    // The typed text as a prefix has no spelling cost, hence the full factor.
    raise_bucket(scoring, q_, 1.0);
    IME_TRY(morphology(scoring));
    if (cancelled(token_)) return QueryCancelled{};
    drop_blocked();
    std::vector<ScoredView> rows = candidates_.rows();
    keep_best(rows, count);
    return to_candidates(rows);
  }

 private:
  // Words on the engine's or the user's block list are never offered.
  void drop_blocked() {
    candidates_.erase_if([&](std::string_view word) { return engine_.word_blocked(word); });
  }

  // The first ids of the prefix bucket of `text`, each raised to `factor`
  // times its lexicon score of base 0.16 P.
  void raise_bucket(const QueryScoring& scoring, std::string_view text, double factor) {
    const std::vector<std::uint32_t> ids = engine_.prefix_bucket(text);
    const std::size_t used = std::min(ids.size(), kBucketIds);
    for (std::size_t i = 0; i < used; ++i) {
      const std::uint32_t id = ids[i];
      const double score = scoring.lexicon_score(id, kBaseFactor * scoring.p(id));
      candidates_.raise(assets_.lexicon.word(id), factor * score);
    }
  }

  // Splits the text into a stem of at least two characters and a suffix of at least one, longest
  // stem first. The first loop takes the stem as right and repairs the suffix; the second takes
  // the suffix as right and repairs the stem. Both collect into `built_`. The length check also
  // keeps `n - 1` from wrapping round on empty text.
  StageOutcome morphology(const QueryScoring& scoring) {
    const SuffixTables& suffixes = assets_.suffixes;
    const std::u32string chars = utf8::decode(q_);
    const std::size_t n = chars.size();
    if (!on(Engine::kRecallMorph) || suffixes.suffix_entries.empty() || n < 4) return {};
    const auto text_of = [&](std::size_t begin, std::size_t end) {
      return utf8::encode(std::u32string_view(chars).substr(begin, end - begin));
    };
    if (on(Engine::kRecallFuzzy) && on(Engine::kRecallEdit)) {
      for (std::size_t k = n - 1; k >= 2; --k) {
        if (cancelled(token_)) return QueryCancelled{};
        const std::string stem = text_of(0, k);
        if (!assets_.lexicon.word_id(stem)) continue;
        const std::string rest = text_of(k, n);
        for (const SuffixEntry& suffix : suffixes.suffix_entries) {
          if (query_norm::ed1(rest, suffix.text))
            propose(scoring, stem, suffix.text, suffix.harmony, suffix.count, kSuffixRepairCost);
        }
      }
    }
    // Unlike the loop above, this one does not ask for the fuzzy and edit switches, and its cost
    // comes from the stem's variant.
    for (std::size_t k = n - 1; k >= 2; --k) {
      if (cancelled(token_)) return QueryCancelled{};
      const std::string suffix = text_of(k, n);
      const auto entry = suffixes.suffix_map.entry_of(suffix);
      if (!entry) continue;
      const SuffixEntry& info = suffixes.suffix_entries[*entry];
      for (const auto& [variant, cost] : variants(text_of(0, k))) {
        if (assets_.lexicon.word_id(variant)) propose(scoring, variant, suffix, info.harmony, info.count, cost);
      }
    }
    // The rows view the keys of `built_`, so nothing may be removed from it while they are in use.
    // Only the best eight built words go on to compete with lexicon words.
    std::vector<ScoredView> rows(built_.begin(), built_.end());
    keep_best(rows, kMorphKept);
    for (const auto& [word, score] : rows) candidates_.raise_owned(word, score);
    return {};
  }

  // Builds only words the lexicon lacks, from a stem counted at least 20 times whose harmony class
  // agrees with the suffix. The typed text itself is refused, as it would be no correction.
  void propose(const QueryScoring& scoring, const std::string& stem, std::string_view suffix, Harmony harmony,
               std::uint64_t count, double cost) {
    const format::Lexicon& lexicon = assets_.lexicon;
    const auto id = lexicon.word_id(stem);
    if (!id || lexicon.unigram(*id) < kMinStemCount) return;
    if (!agree(static_cast<char>(harmony), query_norm::stem_harmony_class(engine_.lang(), stem))) return;
    std::string word = stem + std::string(suffix);
    if (word == q_ || lexicon.word_id(word) || block_word(word) || blocked_text(word)) return;
    // The suffix's share is divided as doubles, since integer division would make it 0. A suffix
    // with 50 of 1000 counts at cost 0.5 gives 0.3 * 0.16 * 0.05 * 0.135, about 0.00032 times the
    // stem's probability.
    const double score = kSuffixFactor * kBaseFactor * engine_.p_uni_str(stem, scoring.numeric()) *
                         (static_cast<double>(count) / static_cast<double>(assets_.suffixes.suffix_total)) *
                         weight_of(cost);
    // Different splits can build the same word; it keeps its best score, not the sum.
    double& stored = built_.try_emplace(std::move(word), 0.0).first->second;
    if (score > stored) stored = score;
  }

  const Engine& engine_;
  const EngineAssets& assets_;
  std::string q_;
  const ImeQueryToken* token_;
  CandidateMap candidates_;
  std::unordered_map<std::string, double> built_;
};

}  // namespace

CandidateList Engine::correct(std::string_view word, std::span<const std::string> context,
                              std::uint32_t count) const {
  auto rows = correct_controlled(word, context, count, nullptr);
  // With no token there is nothing to cancel the query, so a missing result is treated as a broken
  // invariant.
  if (!rows) fatal("uncancellable correction");
  return std::move(rows).value();
}

Result<CandidateList, QueryCancelled> Engine::correct_controlled(std::string_view word,
                                                                 std::span<const std::string> context,
                                                                 std::uint32_t count,
                                                                 const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  std::string q = norm_token(word);
  // A block entry is returned as typed, before any length check or scoring, so no replacement is
  // suggested for it.
  if (assets_->side.block_entries.contains(q)) return CandidateList{{std::move(q), kTypedScore}};
  if (utf8::count(q) > kMaxCorrectedCharacters) return CandidateList{};
  std::vector<std::string> tokens = normalised_context(*this, context);
  // For a probability lexicon the context passes through `vocabulary_context` first, because
  // `prepare` takes over the tokens on the next step.
  if (assets_->lexicon.is_probability()) {
    IME_TRY_ASSIGN(cut, vocabulary_context(*this, std::move(tokens), token));
    tokens = std::move(cut);
  }
  IME_TRY_ASSIGN(scoring, QueryScoring::prepare(*this, std::move(tokens), token));
  // A word typed in another case than the lexicon's is still known, and
  // keeps the lexicon's case.
  for (std::string& form : case_forms(q).all) {
    // The first form found wins, in the order typed, capitalised, lower case. If the lexicon has
    // only "Paris", a typed "paris" misses once, then matches, and "Paris" becomes the first row.
    // Moving `form` is fine because the loop returns at once.
    const auto typed = assets_->lexicon.word_id(form);
    if (!typed) continue;
    Correction correction(*this, std::move(form), token);
    return correction.known_word(*typed, scoring, count);
  }
  Correction correction(*this, q, token);
  return correction.near_words(scoring, count);
}

}  // namespace ime::engine
