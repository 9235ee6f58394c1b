// The engine's own double-precision probability of a lexicon word after a
// context, against which the certified numbers can be read.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"
#include "engine/engine/engine.h"
#include "engine/zh_prediction/source/source.h"

namespace ime::zh_prediction::source {

Result<double> Source::existing_q(const Context& context, std::uint32_t target, const ImeQueryToken* token) {
  IME_TRY(check(token));
  IME_TRY(check_context(context));
  if (target >= vocabulary_size()) return fail(kStaticTargetRequired);
  saturating_add(stats_.reference_calls);

  const std::optional<std::uint32_t> far =
      context.far ? std::optional<std::uint32_t>(context_id(*context.far)) : std::nullopt;
  auto probability_context =
      engine_->zh_probability_context_controlled(far, context_id(context.near), owned_rows_, token);
  // Building the context fails only when the query is cancelled.
  if (!probability_context.ok()) return fail(kCancelled);

  const format::Lexicon& lexicon = engine_->assets().lexicon;
  const double unigram = static_cast<double>(lexicon.unigram(target)) /
                         static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
  return probability_context.value().probability(target, unigram);
}

}  // namespace ime::zh_prediction::source
