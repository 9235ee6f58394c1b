// Prediction: the words likely to follow the context, from the language
// model, numbers, traditional Mongolian suffixes, phrases, the recency
// cache and the personal pairs, with a fallback list when nothing else
// qualifies. Chinese engines add their own steps or, with a lexicon of
// probability coefficients, predict apart (zh_prediction_paths.cpp).

#include <algorithm>

#include "base/fatal.h"
#include "data/query_norm/morphology.h"
#include "data/zh_probability/context_token.h"
#include "engine/engine/query_scoring_p.h"
#include "engine/engine/zh_prediction_paths_p.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using zh_probability::kSentenceStart;

constexpr std::string_view kNnbsp = "\u202F";
constexpr std::string_view kUnitSeparator = "\x1f";
constexpr std::size_t kBucketEntries = 64;
constexpr double kSuffixWeight = 0.1;
constexpr double kChainWeight = 0.05;
// A trailing run of this many suffix tokens takes no further suffix.
constexpr std::size_t kLongestChainedRun = 2;
constexpr double kPhraseFactor = 0.4;
constexpr double kPhraseOffset = 0.4;
// General-mode phrase raises stop once the counter passes this.
constexpr int kPhraseRaiseLimit = 5;
constexpr double kFallbackScale = 1e-9;

// A traditional Mongolian suffix written as a context token.
bool is_suffix_token(std::string_view token) { return token.size() > 2 && token.starts_with(kNnbsp); }

bool has_mongolian_letter(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    const char32_t c = utf8::next(text, offset);
    if (c >= 0x1820 && c <= 0x1842) return true;
  }
  return false;
}

std::vector<std::string_view> split_spaces(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = text.find(' ', start);
    out.push_back(text.substr(start, space - start));
    if (space == std::string_view::npos) return out;
    start = space + 1;
  }
}

std::string joined(std::span<const std::string_view> words, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += separator;
    out += words[i];
  }
  return out;
}

class Prediction {
 public:
  Prediction(const Engine& engine, std::vector<std::string> tokens, const ImeQueryToken* token)
      : engine_(engine), assets_(engine.assets()), tokens_(std::move(tokens)), token_(token) {}

  Result<CandidateList, QueryCancelled> run(std::uint32_t count) {
    if (tokens_.empty()) {
      sentence_start();
    } else {
      base_ = engine_.model_scores(tokens_);
      for (const auto& [word, score] : base_) candidates_.set(word, score);
      if (assets_.zh) zh_rescale_base(engine_, tokens_, candidates_);
      IME_TRY(numbers());
      suffix_continuation();
      suffix_chain();
      IME_TRY(phrases());
      IME_TRY(cache_successors());
      IME_TRY(personal_successors());
      fallback();
      removals();
    }
    if (assets_.zh) {
      zh_filter(engine_, tokens_, candidates_);
      if (!tokens_.empty()) zh_personal_blend(engine_, tokens_, candidates_);
      zh_cache_blend(engine_, tokens_, candidates_);
    }
    if (cancelled(token_)) return QueryCancelled{};
    std::vector<ScoredView> rows = candidates_.rows();
    if (!assets_.zh) {
      for (auto& [word, score] : rows) score = engine_.blend_with_root(score, word, tokens_, nullptr);
    }
    keep_best(rows, count);
    return to_candidates(rows);
  }

 private:
  const std::string& last() const { return tokens_.back(); }
  bool on(std::uint32_t recall_switch) const { return (engine_.recall_flags() & recall_switch) != 0; }
  double total() const { return static_cast<double>(assets_.lexicon.uni_total()); }

  bool any_suffix_candidate() const {
    return std::any_of(candidates_.begin(), candidates_.end(),
                       [](const auto& entry) { return is_suffix_token(entry.first); });
  }

  void sentence_start() {
    const format::Lexicon& lexicon = assets_.lexicon;
    if (lexicon.is_probability()) {
      base_ = engine_.model_scores_base({});
      for (const auto& [word, score] : base_) candidates_.set(word, score);
      return;
    }
    const format::Position start = lexicon.bigram_idx(kSentenceStartId);
    if (!start.found) return;
    const std::uint32_t r = start.index;
    const double row_total =
        static_cast<double>(std::max<std::uint64_t>(assets_.indexes.bigram_sums.at(r), 1));
    const format::ContextStats stats =
        lexicon.has_kneser_ney() ? lexicon.bi_ctx_stats(r) : format::ContextStats{};
    const double discount = lexicon.bi_discount();
    for (const format::Row& row : lexicon.rows_at(lexicon.bigram_table(), r)) {
      const double count = row.value;
      double score = count / row_total;
      if (stats.total > 0) {
        const double continuation = lexicon.cont_total() == 0
                                        ? 0.0
                                        : static_cast<double>(lexicon.cont_uni(row.word_id)) /
                                              static_cast<double>(lexicon.cont_total());
        const double mass = stats.total;
        score = std::max(count - discount, 0.0) / mass + (discount * stats.distinct / mass) * continuation;
      }
      candidates_.set(lexicon.word(row.word_id), score);
    }
  }

  StageOutcome numbers() {
    const auto& raw = assets_.suffixes.suffix_raw;
    if (raw.empty() || !numeric_context(assets_, tokens_)) return {};
    for (const auto& [id, count] : raw) {
      if (cancelled(token_)) return QueryCancelled{};
      candidates_.raise(assets_.lexicon.word(id), count / total());
    }
    return {};
  }

  // The suffix bucket of a (harmony, final letter) key: its first entries,
  // each raised to its weight times `factor`.
  void raise_bucket(char harmony, char final_letter, double factor) {
    const auto bucket = assets_.indexes.suffix_fallback.find(suffix_fallback_key(harmony, final_letter));
    if (bucket == assets_.indexes.suffix_fallback.end()) return;
    const std::size_t used = std::min(bucket->second.size(), kBucketEntries);
    for (std::size_t i = 0; i < used; ++i) {
      const auto& [suffix, weight] = bucket->second[i];
      candidates_.raise(suffix, weight * factor);
    }
  }

  void suffix_continuation() {
    if (assets_.indexes.mvf_suffix_ids.size() == 0 || last() == kSentenceStart || is_suffix_token(last()) ||
        !has_mongolian_letter(last()) || any_suffix_candidate())
      return;
    raise_bucket(query_norm::mvf_gender(last()), query_norm::mvf_stem_coda_class(last()), kSuffixWeight);
  }

  void suffix_chain() {
    if (assets_.indexes.mvf_suffix_ids.size() == 0 || !is_suffix_token(last()) || any_suffix_candidate())
      return;
    const auto run_start = std::find_if_not(tokens_.rbegin(), tokens_.rend(), is_suffix_token);
    if (static_cast<std::size_t>(run_start - tokens_.rbegin()) > kLongestChainedRun) return;
    const auto stem = std::find_if(tokens_.rbegin() + 1, tokens_.rend(), [](const std::string& token) {
      return !is_suffix_token(token) && token != kSentenceStart;
    });
    if (stem == tokens_.rend()) return;
    raise_bucket(query_norm::mvf_gender(*stem), query_norm::mvf_stem_coda_class(last()), kChainWeight);
  }

  StageOutcome phrases() {
    const FlatStrIdMap& heads = assets_.indexes.phrase_head_idx;
    if (!on(Engine::kRecallPhraseAssoc) || heads.size() == 0) return {};
    const format::Lexicon& lexicon = assets_.lexicon;
    const std::size_t k = tokens_.size();
    int raises = 0;
    for (const std::size_t j : {std::size_t{2}, std::size_t{1}}) {
      if (j > k) continue;
      const std::span<const std::string> window(tokens_.data() + (k - j), j);
      if (std::find(window.begin(), window.end(), kSentenceStart) != window.end()) continue;
      const bool whitelist_mode = j == k && !assets_.phrases.phrase_wl_keys.empty();
      if (!whitelist_mode && raises > kPhraseRaiseLimit) continue;
      const auto ids = heads.get(window.front());
      if (!ids) continue;
      for (const std::uint32_t id : *ids) {
        if (cancelled(token_)) return QueryCancelled{};
        const std::vector<std::string_view> words = split_spaces(lexicon.phrase_tokens(id));
        if (words.size() < j + (whitelist_mode ? 1 : 2) ||
            !std::equal(window.begin(), window.end(), words.begin()))
          continue;
        if (whitelist_mode && !assets_.phrases.phrase_wl_keys.contains(joined(words, kUnitSeparator)))
          continue;
        if (has_blocked_pair(words)) continue;
        const auto first_id = lexicon.word_id(words.front());
        const double first = std::max<double>(first_id ? lexicon.unigram(*first_id) : 0, 1);
        const double count = lexicon.phrase_value(id);
        const std::string text = joined(std::span(words).subspan(j), assets_.word_separator);
        if (whitelist_mode) {
          candidates_.raise_owned(text, (count / first + kPhraseOffset) * kPhraseFactor);
          continue;
        }
        const double score = kPhraseFactor * count / first;
        const bool changes = score > candidates_.score_of(text).value_or(0.0);
        candidates_.raise_owned(text, score);
        if (changes && ++raises > kPhraseRaiseLimit) break;
      }
    }
    return {};
  }

  bool has_blocked_pair(const std::vector<std::string_view>& words) const {
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (engine_.pair_blocked(words[i - 1], words[i])) return true;
    }
    return false;
  }

  // Successors of `last` among pair keys "previous U+001F next", each added
  // at 0 unless `skip` says no.
  template <class Skip>
  StageOutcome add_successors(const user_model::PersonalPairs& pairs, std::string_view previous,
                              Skip&& skip) {
    const user_model::PersonalPairs::Row* row = pairs.exact_row(previous);
    if (row == nullptr) return {};
    for (const auto& [next, count] : *row) {
      if (cancelled(token_)) return QueryCancelled{};
      if (!skip(next)) candidates_.add_owned(next);
    }
    return {};
  }

  StageOutcome cache_successors() {
    const RecencyCache& cache = engine_.runtime().cache;
    if (engine_.cache_gamma() <= 0 || cache.total <= 0) return {};
    const std::string prefix = last() + std::string(kUnitSeparator);
    for (const auto& [key, count] : cache.pairs) {
      if (cancelled(token_)) return QueryCancelled{};
      if (!key.starts_with(prefix)) continue;
      const std::string_view next = std::string_view(key).substr(prefix.size());
      if (!assets_.side.block_words.contains(std::string(next))) candidates_.add_owned(next);
    }
    return {};
  }

  StageOutcome personal_successors() {
    const user_model::UserModel* model = engine_.user();
    if (model != nullptr && model->model().n > 0) {
      const user_model::PublishedModel& published = model->model();
      const std::string previous = published.fold_case ? published.key(last()) : last();
      return add_successors(published.personal_pairs, previous, [&](std::string_view next) {
        return published.block_list.block_word.contains(next);
      });
    }
    const FallbackCounts& fallback = engine_.runtime().personal;
    if (fallback.learned <= 0 || (model != nullptr && assets_.zh)) return {};
    return add_successors(fallback.pairs, last(), [&](std::string_view next) {
      return assets_.side.block_words.contains(std::string(next));
    });
  }

  void fallback() {
    if (!candidates_.empty()) return;
    const format::Lexicon& lexicon = assets_.lexicon;
    const PairView& list = assets_.indexes.predict_fb;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const aux_cache::Pair entry = list.at(i);
      const std::string_view word = lexicon.word(entry.first);
      if (word == last() || assets_.side.block_words.contains(std::string(word))) continue;
      candidates_.set(word, entry.second * kFallbackScale / total());
    }
  }

  void removals() {
    const auto blocked = assets_.side.block_pairs.find(last());
    if (blocked != assets_.side.block_pairs.end()) {
      for (const std::string& word : blocked->second) candidates_.erase(word);
    }
    if (is_suffix_token(last())) candidates_.erase(last());
  }

  const Engine& engine_;
  const EngineAssets& assets_;
  std::vector<std::string> tokens_;
  const ImeQueryToken* token_;
  // The language model's scores; the candidate map views their words.
  std::unordered_map<std::string, double> base_;
  CandidateMap candidates_;
};

}  // namespace

CandidateList Engine::predict(std::span<const std::string> context, std::uint32_t count) const {
  auto rows = predict_controlled(context, count, nullptr);
  if (!rows) fatal("uncancellable prediction");
  return std::move(rows).value();
}

Result<CandidateList, QueryCancelled> Engine::predict_controlled(std::span<const std::string> context,
                                                                 std::uint32_t count,
                                                                 const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  std::vector<std::string> normalised = normalised_context(*this, context);
  IME_TRY_ASSIGN(tokens, vocabulary_context(*this, normalised, token));
  if (uses_probability_context(*assets_))
    return zh_source_prediction(*this, normalised, tokens, count, token);
  return Prediction(*this, std::move(tokens), token).run(count);
}

}  // namespace ime::engine
