/*
 * Decides whether two sessions hold exactly the same state, and defines the session's special
 * members where State is a complete type. The comparison goes from cheap scalars to the graph and
 * then to the decode's lists, with scores compared by their bits.
 */
#include "engine/realtime_product/zh_session.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/realtime_product/zh_session_state.h"

namespace ime::realtime_product {
namespace {

// Comparing bits tells 0.0 from -0.0 and lets a NaN equal itself, neither of which == does.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_number(const std::optional<double>& a, const std::optional<double>& b) {
  return a.has_value() == b.has_value() && (!a || same_bits(*a, *b));
}

// Compares what the pointers lead to, so paths built separately can match; both must be non-null.
bool same_path(const zh_realtime::SharedPath& a, const zh_realtime::SharedPath& b) {
  return a->arcs == b->arcs && a->text == b->text && a->pending == b->pending && a->context == b->context &&
         same_bits(a->lm_score, b->lm_score) && same_bits(a->rank_score, b->rank_score) &&
         a->single_chars == b->single_chars && a->mode == b->mode && a->flags == b->flags;
}

bool same_best(const std::optional<zh_realtime::PositionBest>& a, const std::optional<zh_realtime::PositionBest>& b) {
  return a.has_value() == b.has_value() && (!a || (a->previous == b->previous && same_bits(a->lm_score, b->lm_score)));
}

template <typename T, typename Same>
bool same_list(const std::vector<T>& a, const std::vector<T>& b, Same same) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

}  // namespace

bool ZhSession::State::same_decode(const State& other) const {
  const zh_realtime::KeptDecode& a = decode;
  const zh_realtime::KeptDecode& b = other.decode;
  if (context != other.context || traditional != other.traditional || focus != other.focus) return false;
  // Without a graph on both sides nothing further is compared: two states that both lack one count
  // as the same.
  if (!a.graph || !b.graph) return !a.graph && !b.graph;
  // The arc counts must be known equal before the numbers are compared, since that std::equal
  // walks b's arcs by a's length.
  if (a.graph->positions() != b.graph->positions() || a.graph->arcs().size() != b.graph->arcs().size() ||
      zh_realtime::agreeing_positions(*a.graph, *b.graph) != a.graph->positions())
    return false;
  // Kept arcs are numbered again as spans come before them.
  if (!std::equal(a.graph->arcs().begin(), a.graph->arcs().end(), b.graph->arcs().begin(),
                  [](const zh_realtime::WordArc& x, const zh_realtime::WordArc& y) { return x.number == y.number; }))
    return false;
  return same_list(a.hypotheses, b.hypotheses,
                   [](const auto& x, const auto& y) { return same_list(x, y, same_path); }) &&
         same_list(a.position_best, b.position_best, same_best) && same_list(a.arc_forward, b.arc_forward, same_number) &&
         a.binds == b.binds;
}

// Defaulted here rather than in the header, where State is incomplete and unique_ptr could not
// destroy it.
ZhSession::ZhSession() = default;
ZhSession::~ZhSession() = default;
ZhSession::ZhSession(ZhSession&&) noexcept = default;
ZhSession& ZhSession::operator=(ZhSession&&) noexcept = default;

void ZhSession::clear() { state_.reset(); }

bool ZhSession::holds_same_state(const ZhSession& other) const {
  if (!state_ || !other.state_) return !state_ && !other.state_;
  return state_->same_as(*other.state_);
}

}  // namespace ime::realtime_product
