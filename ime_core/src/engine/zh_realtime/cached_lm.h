#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/ordered_chunks/ordered_chunks.h"
#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "data/format/lexicon.h"
#include "engine/zh_joint_lm/joint_lm.h"

namespace ime::zh_realtime {

using zh_joint_lm::JointContext;

// What the decoder asks of a language model with conditional support: a
// context prepared once and scored against many words, the words whose
// transition after a context is more than a plain back-off, and scores of
// many words after many contexts at once. `zh_joint_lm::ProofLm` is the
// query's model; each operation fails with a message, "cancelled" once the
// token is set.
template <class T>
concept ConditionalSupport = requires(T& lm, const T& model, const JointContext& key, std::uint32_t word,
                                      std::span<const std::uint32_t> ids, const ImeQueryToken* token) {
  lm.prepare_context(key, true, token).value();
  lm.prepared_transition(lm.prepare_context(key, true, token).value(), word, token).value();
  model.prepare_conditional_support(lm.prepare_context(key, true, token).value(), token).value();
  T::intersect_support(
      model.prepare_conditional_support(lm.prepare_context(key, true, token).value(), token).value(), ids,
      token)
      .value();
};

template <class T>
using PreparedContextOf =
    std::remove_cvref_t<decltype(std::declval<T&>().prepare_context(JointContext{}, false, nullptr).value())>;
template <class T>
using PreparedSupportOf =
    std::remove_cvref_t<decltype(std::declval<const T&>()
                                     .prepare_conditional_support(std::declval<const PreparedContextOf<T>&>(),
                                                                  nullptr)
                                     .value())>;

// The transition cache of one query in front of its language model: a
// context is prepared once per (normal form, start) and keeps the last word
// it scored and, once asked for, its conditional support. Nothing is ever
// dropped, so later transitions of the same query reuse everything.
template <ConditionalSupport T>
class CachedLm {
 public:
  using Prepared = PreparedContextOf<T>;
  using Support = PreparedSupportOf<T>;

  // `initial` is the query's context before the decoded text; `workers`
  // bounds the threads of a score rectangle, whose values never depend on it.
  CachedLm(T lm, const format::Lexicon& lexicon, JointContext initial,
           unsigned workers = ordered_chunks::workers())
      : lm_(std::move(lm)), lexicon_(&lexicon), initial_(initial), workers_(workers) {}

  const JointContext& initial_context() const { return initial_; }
  T& lm() { return lm_; }
  const T& lm() const { return lm_; }
  const Prepared& prepared(std::size_t slot) const { return contexts_[slot].prepared; }
  std::size_t slot_count() const { return contexts_.size(); }

  // The slot of a context; `start` marks a hypothesis without words yet.
  Result<std::size_t> prepare(const JointContext& context, bool start, const ImeQueryToken* token) {
    IME_TRY(proof_search::check(token));
    auto normal = normalized_.find(context);
    if (normal == normalized_.end())
      normal = normalized_.emplace(context, context.normalized(*lexicon_)).first;
    const auto key = std::pair(normal->second, start);
    if (const auto known = slots_.find(key); known != slots_.end()) return known->second;
    IME_TRY_ASSIGN(prepared, lm_.prepare_context(key.first, start, token));
    IME_TRY(proof_search::check(token));
    contexts_.push_back(Context{std::nullopt, std::move(prepared), nullptr});
    slots_.emplace(key, contexts_.size() - 1);
    return contexts_.size() - 1;
  }

  Result<double> transition_at(std::size_t slot, std::uint32_t word, const ImeQueryToken* token) {
    IME_TRY(proof_search::check(token));
    Context& context = contexts_[slot];
    if (context.memo && context.memo->first == word) return context.memo->second;
    IME_TRY_ASSIGN(score, lm_.prepared_transition(context.prepared, word, token));
    if (!std::isfinite(score)) return fail(proof_numeric::kNonfinite);
    IME_TRY(proof_search::check(token));
    context.memo = std::pair(word, score);
    return score;
  }

  Result<double> transition(const JointContext& context, std::uint32_t word, bool start,
                            const ImeQueryToken* token) {
    IME_TRY_ASSIGN(slot, prepare(context, start, token));
    return transition_at(slot, word, token);
  }

  // The candidates (ascending, distinct) the slot's context supports; its
  // support is made on the first call and kept.
  Result<std::vector<std::uint32_t>> supported(std::size_t slot, std::span<const std::uint32_t> candidates,
                                               const ImeQueryToken* token) {
    Context& context = contexts_[slot];
    if (!context.support) {
      IME_TRY_ASSIGN(support, lm_.prepare_conditional_support(context.prepared, token));
      context.support = std::make_shared<const Support>(std::move(support));
    }
    return T::intersect_support(*context.support, candidates, token);
  }

  // Transitions of every word after every slot's context, word-major: word
  // i after slot j at i × slots + j.
  Result<std::vector<double>> score_rectangle(std::span<const std::size_t> slots,
                                              std::span<const std::uint32_t> words,
                                              const ImeQueryToken* token) {
    std::vector<const Prepared*> rows;
    rows.reserve(slots.size());
    for (const std::size_t slot : slots) rows.push_back(&contexts_[slot].prepared);
    return lm_.score_rectangle(rows, words, token, workers_);
  }

 private:
  struct Context {
    std::optional<std::pair<std::uint32_t, double>> memo;  // the last word asked and its score
    Prepared prepared;
    std::shared_ptr<const Support> support;
  };

  std::vector<Context> contexts_;  // by slot
  T lm_;
  std::map<JointContext, JointContext> normalized_;
  std::map<std::pair<JointContext, bool>, std::size_t> slots_;
  const format::Lexicon* lexicon_;
  JointContext initial_;
  unsigned workers_;
};

}  // namespace ime::zh_realtime
