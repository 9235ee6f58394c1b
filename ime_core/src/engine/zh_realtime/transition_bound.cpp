#include "engine/zh_realtime/transition_bound.h"

#include <algorithm>
#include <cmath>

#include "chinese/zh_lattice/word_arc.h"
#include "data/zh_probability/back_off_p.h"

namespace ime::zh_realtime {
namespace {

using zh_probability::RowMode;
using zh_probability::ZhProbabilityRowView;

// A factor no bound is needed below: every share it scales ends at the floor.
constexpr double kSmallestFactor = 1e-300;

// What a row makes of the base of a word it does not list.
std::optional<double> unlisted_factor(const ZhProbabilityRowView& row) {
  if (row.mode != RowMode::kInterpolate) return 1.0;
  if (!std::isfinite(row.weight) || row.weight < 0) return std::nullopt;
  return row.weight;
}

}  // namespace

Result<WordBound> TransitionBounds<zh_joint_lm::ProofLm>::word(const zh_joint_lm::ProofLm& lm,
                                                               std::uint32_t id) {
  const engine::Engine& engine = lm.query().engine();
  WordBound word;
  if ((id & zh_lattice::kUserWordBit) != 0) {
    word.exceptional = true;
    return word;
  }
  IME_TRY_ASSIGN(score, zh_joint_lm::static_base(engine.zh_uni_prob(static_cast<std::int32_t>(id))));
  word.static_score = score;
  const std::string_view text = engine.zh_word(id);
  if (lm.query().evidence().dictionary_count(text) != 0) word.exceptional = true;
  if (!lm.query().no_word_weights() && !(engine.zh_choice_state().word(text) <= 0)) word.exceptional = true;
  return word;
}

// Follows the context probability for a word no row lists: each row scales
// its base by its weight or passes it, the back-off takes 0.15 of it where
// the lower row leaves nothing.
std::optional<double> TransitionBounds<zh_joint_lm::ProofLm>::log_factor(
    const zh_joint_lm::PreparedLmContext& context) {
  const zh_probability::ZhProbabilityContextView& view = *context.view;
  if (view.skip) return 0.0;
  double factor = 1;
  if (view.direct) {
    if (view.lower) {
      const auto lower = unlisted_factor(*view.lower);
      if (!lower) return std::nullopt;
      factor = *lower;
    }
  } else {
    factor = zh_probability::detail::kBackOffFloor;
    if (view.lower) {
      const auto lower = unlisted_factor(*view.lower);
      if (!lower) return std::nullopt;
      const double floor =
          view.lower->mode == RowMode::kReplace ? zh_probability::detail::kBackOffFloor : 1.0;
      factor = std::max(factor, *lower * floor);
    }
  }
  if (view.context_row.mode != RowMode::kAbsent) {
    const auto own = unlisted_factor(view.context_row);
    if (!own) return std::nullopt;
    factor *= *own;
  }
  return std::log(std::max(factor, kSmallestFactor));
}

Result<double> TransitionBounds<zh_joint_lm::ProofLm>::floor_score() { return zh_joint_lm::static_base(0.0); }

}  // namespace ime::zh_realtime
