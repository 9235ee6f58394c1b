#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"

namespace ime::proof_search {

// A model's refusal of a word id outside its vocabulary.
inline constexpr const char* kWordId = "domain_error: word ID";

// The words before a transition: the one just before and the one before it.
struct TransitionContext {
  std::optional<std::uint32_t> older;
  std::optional<std::uint32_t> previous;

  friend bool operator==(const TransitionContext&, const TransitionContext&) = default;
};

// How a model splits candidates after a previous word.
struct RecentFactorization {
  std::uint8_t variant = 0;  // 0, 1 or 2
  // Further head values of models that back off (one of them the back-off
  // weight); zero where a model has none.
  std::array<double, 2> head{};
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> second;
};

// The contract of a language model searched with certified bounds. Every
// operation tests the token and fails with "cancelled" once it is set;
// other failures are the model's domain errors.
class Transition {
 public:
  virtual ~Transition() = default;

  // The normal form of a context under which results may be cached; a model
  // without its own rule uses contexts as given.
  virtual TransitionContext cache_context(TransitionContext context) const { return context; }
  virtual Result<RecentFactorization> factor_recent(std::optional<std::uint32_t> previous,
                                                    std::span<const std::uint32_t> candidates,
                                                    const ImeQueryToken* token) const = 0;
  virtual Result<std::vector<std::uint32_t>> factor_context(TransitionContext context, std::uint32_t word,
                                                            std::span<const std::uint32_t> candidates,
                                                            const ImeQueryToken* token) const = 0;
  // A lower bound of the word's probability after the context word.
  virtual Result<double> factor_lower_probability(std::optional<std::uint32_t> context, std::uint32_t word,
                                                  const ImeQueryToken* token) const = 0;
  // The natural-log score of the word after the context; `root` marks the
  // transition out of the query's root, where root rules of personal
  // evidence apply.
  virtual Result<double> transition(TransitionContext context, std::uint32_t word, bool root,
                                    const ImeQueryToken* token) const = 0;
};

}  // namespace ime::proof_search
