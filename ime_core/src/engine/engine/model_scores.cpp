// Next-word scores of the static language model, for every language.

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "data/zh_probability/context_token.h"
#include "engine/engine/engine.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using Scores = std::unordered_map<std::string, double>;
using zh_probability::RowMode;
using zh_probability::ZhProbabilityContext;
using zh_probability::ZhProbabilityRow;

// A bigram estimate knows one word of context fewer than a trigram one, so
// it counts for less; the same weight marks every guess made from less than
// the typed context (the words after a number, a stem's successors).
constexpr double kBackOffWeight = 0.4;
// A stem's successor table was counted over stems in any position, not over
// this context: it is trusted less again.
constexpr double kStemSuccessorWeight = 0.6;

// Inserts the word at 0 when absent, then keeps the larger score.
void raise(Scores& scores, std::string_view word, double score) {
  double& stored = scores.try_emplace(std::string(word), 0.0).first->second;
  if (score > stored) stored = score;
}

std::optional<std::uint32_t> token_id(const format::Lexicon& lexicon, std::string_view token) {
  if (token == zh_probability::kSentenceStart) return kSentenceStartId;
  return lexicon.word_id(token);
}

double unigram_share(const format::Lexicon& lexicon, std::uint32_t word) {
  return static_cast<double>(lexicon.unigram(word)) /
         static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
}

double continuation_share(const format::Lexicon& lexicon, std::uint32_t word) {
  if (lexicon.cont_total() == 0) return 0.0;
  return static_cast<double>(lexicon.cont_uni(word)) / static_cast<double>(lexicon.cont_total());
}

// The discounted estimate of a count in a context with statistics (r, N),
// interpolated with the lower-order value.
double discounted(double count, double discount, format::ContextStats stats, double lower) {
  const double r = stats.total;
  const double distinct = stats.distinct;
  return std::max(count - discount, 0.0) / r + (distinct * discount / r) * lower;
}

// The term a row itself holds for the word, none when it has none.
std::optional<double> own_term(const ZhProbabilityRow& row, std::uint32_t word) {
  const auto found = row.probabilities.find(word);
  if (found == row.probabilities.end()) return std::nullopt;
  return found->second;
}

// Rows name lexicon words; a malformed older file may name others, which have
// no text to score.
bool is_word(const format::Lexicon& lexicon, std::uint32_t word) { return word < lexicon.word_count(); }

// A probability lexicon: every word its context rows list, with the context's
// probability.
Scores probability_scores(const Engine& engine, std::span<const std::string> tokens) {
  const format::Lexicon& lexicon = engine.assets().lexicon;
  const ZhContextIds ids = engine.zh_context_ids(tokens);
  if (!ids.near && !tokens.empty()) return {};
  ZhRowCache cache;
  const ZhProbabilityContext context =
      engine.zh_probability_context_controlled(ids.far, ids.near, cache, nullptr).value();
  Scores scores;
  const auto score_row = [&](const ZhProbabilityRow& row) {
    for (const auto& [word, term] : row.probabilities) {
      if (!is_word(lexicon, word)) continue;
      const double p = context.probability(word, unigram_share(lexicon, word));
      if (p > 0) scores[std::string(lexicon.word(word))] = p;
    }
  };
  if (context.lower) score_row(*context.lower);
  score_row(context.context_row);
  return scores;
}

// A count lexicon: the bigram row of the last word, then the trigram row of
// the last two; a word in both keeps the larger score.
Scores count_scores(const Engine& engine, std::span<const std::string> tokens) {
  const EngineAssets& assets = engine.assets();
  const format::Lexicon& lexicon = assets.lexicon;
  const std::size_t k = tokens.size();
  const std::optional<std::uint32_t> last = k == 0 ? kSentenceStartId : token_id(lexicon, tokens.back());
  if (!last) return {};
  std::optional<std::uint32_t> previous;
  if (k == 1) {
    previous = kSentenceStartId;
  } else if (k >= 2) {
    previous = token_id(lexicon, tokens[k - 2]);
  }

  // Chinese scores come from the same context that Chinese decoding reads.
  std::optional<ZhProbabilityContext> context;
  if (assets.zh) {
    ZhRowCache cache;
    context = engine.zh_probability_context_controlled(previous, last, cache, nullptr).value();
  }
  const bool discounts = lexicon.has_kneser_ney();
  Scores scores;

  const format::Position bigram = lexicon.bigram_idx(*last);
  const format::ContextStats bigram_stats =
      bigram.found ? lexicon.bi_ctx_stats(bigram.index) : format::ContextStats{0, 0};
  const format::RowList bigram_rows =
      bigram.found ? lexicon.rows_at(lexicon.bigram_table(), bigram.index) : format::RowList{};
  if (bigram.found) {
    const double total =
        static_cast<double>(std::max<std::uint64_t>(assets.indexes.bigram_sums.at(bigram.index), 1));
    for (const format::Row& row : bigram_rows) {
      const std::uint32_t word = row.word_id;
      if (!is_word(lexicon, word)) continue;
      const double count = row.value;
      double s = 0.0;
      if (context) {
        const ZhProbabilityRow* lower = context->lower.get();
        if (lower == nullptr) continue;
        if (lower->mode == RowMode::kInterpolate) {
          s = kBackOffWeight * lower->probability(word, unigram_share(lexicon, word));
        } else {
          const std::optional<double> term = own_term(*lower, word);
          if (!term) continue;
          s = kBackOffWeight * *term;
        }
      } else if (!discounts) {
        s = kBackOffWeight * count / total;
      } else {
        if (bigram_stats.total == 0) continue;
        s = discounted(count, lexicon.bi_discount(), bigram_stats, continuation_share(lexicon, word));
      }
      if (s > 0) raise(scores, lexicon.word(word), s);
    }
  }

  const format::Position trigram =
      previous ? lexicon.trigram_idx(*previous, *last) : format::Position{false, 0};
  if (!trigram.found) return scores;
  const double total =
      static_cast<double>(std::max<std::uint64_t>(assets.indexes.trigram_sums.at(trigram.index), 1));
  const format::ContextStats trigram_stats = lexicon.tri_ctx_stats(trigram.index);
  // The discounted bigram value backs the trigram one where the last word
  // has a bigram context with counts.
  const bool bigram_backs = discounts && bigram.found && bigram_stats.total != 0;
  std::unordered_map<std::uint32_t, std::uint32_t> bigram_counts;
  if (!context && bigram_backs) {
    for (const format::Row& row : bigram_rows) bigram_counts[row.word_id] = row.value;
  }
  for (const format::Row& row : lexicon.rows_at(lexicon.trigram_table(), trigram.index)) {
    const std::uint32_t word = row.word_id;
    if (!is_word(lexicon, word)) continue;
    const double count = row.value;
    double p = 0.0;
    if (context) {
      const ZhProbabilityRow& higher = context->context_row;
      if (higher.mode == RowMode::kAbsent) continue;
      if (higher.mode == RowMode::kInterpolate) {
        // The context hands the higher row what its lower rows make of the
        // unigram value.
        p = context->probability(word, unigram_share(lexicon, word));
      } else {
        const std::optional<double> term = own_term(higher, word);
        if (!term) continue;
        p = *term;
      }
    } else if (!discounts) {
      p = count / total;
    } else {
      if (trigram_stats.total == 0) continue;
      double lower = 0.0;
      if (bigram_backs) {
        const auto found = bigram_counts.find(word);
        const double bigram_count = found == bigram_counts.end() ? 0.0 : found->second;
        lower =
            discounted(bigram_count, lexicon.bi_discount(), bigram_stats, continuation_share(lexicon, word));
      } else {
        lower = engine.p_uni_gated(word, false);
      }
      p = discounted(count, lexicon.tri_discount(), trigram_stats, lower);
    }
    if (p > 0) raise(scores, lexicon.word(word), p);
  }
  return scores;
}

// An unknown last word: the scores after its stem, or else the stem's
// successors, from the first suffix that leaves either.
void add_stem_scores(const Engine& engine, std::span<const std::string> tokens, Scores& scores) {
  const EngineAssets& assets = engine.assets();
  const format::Lexicon& lexicon = assets.lexicon;
  const std::string& last = tokens.back();
  if (last == zh_probability::kSentenceStart) return;
  if (const auto id = lexicon.word_id(last); id && lexicon.bigram_idx(*id).found) return;
  const std::size_t last_chars = utf8::count(last);
  const FlatStrPairsMap& successors = assets.side.stem_bigram;
  for (const SuffixEntry& suffix : assets.suffixes.suffix_entries) {
    // A stem keeps at least two characters.
    if (!last.ends_with(suffix.text) || last_chars < utf8::count(suffix.text) + 2) continue;
    const std::string_view stem = std::string_view(last).substr(0, last.size() - suffix.text.size());
    const std::optional<std::uint32_t> stem_id = token_id(lexicon, stem);
    if (stem_id && lexicon.bigram_idx(*stem_id).found) {
      std::vector<std::string> stemmed(tokens.begin(), tokens.end());
      stemmed.back() = stem;
      for (const auto& [word, score] : engine.model_scores_base(stemmed))
        scores[word] = kBackOffWeight * score;
      return;
    }
    const KeySearch found = successors.find(stem);
    if (!found.found) continue;
    const auto [begin, end] = successors.val_range(found.position);
    // Summed as doubles: 64-bit counts could overflow an integer sum.
    double total = 0.0;
    for (std::uint32_t j = begin; j < end; ++j) total += static_cast<double>(successors.val_at(j).second);
    if (!(total > 0)) continue;
    for (std::uint32_t j = begin; j < end; ++j) {
      const auto [word, count] = successors.val_at(j);
      raise(scores, word,
            kBackOffWeight * static_cast<double>(count) / total * kBackOffWeight * kStemSuccessorWeight);
    }
    return;
  }
}

}  // namespace

std::unordered_map<std::string, double> Engine::model_scores_base(std::span<const std::string> tokens) const {
  if (assets_->lexicon.is_probability()) return probability_scores(*this, tokens);
  return count_scores(*this, tokens);
}

std::unordered_map<std::string, double> Engine::model_scores(std::span<const std::string> tokens) const {
  Scores scores = model_scores_base(tokens);
  const SideTables& side = assets_->side;
  if ((recall_flags_ & kRecallNumAssoc) != 0 && !side.num_bigram.empty() && !tokens.empty() &&
      zh_probability::is_num_ctx(tokens.back())) {
    const double total = static_cast<double>(side.num_bigram_total);
    for (const auto& [word, count] : side.num_bigram)
      raise(scores, word, kBackOffWeight * static_cast<double>(count) / total);
  }
  if (scores.empty() && (recall_flags_ & kRecallMorph) != 0 && !tokens.empty() &&
      !assets_->suffixes.suffix_entries.empty())
    add_stem_scores(*this, tokens, scores);
  return scores;
}

}  // namespace ime::engine
