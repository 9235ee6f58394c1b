/*
 * Limits a piece of work by a step count and by elapsed time read from a replaceable clock, and
 * reports exhaustion as a failed Status.
 */
#include "learning/choice_projection/budget.h"

namespace ime::choice_projection {
namespace {

constexpr const char* kExhausted = "projection resource budget exhausted";

}  // namespace

Budget::Budget(Limit limit, std::uint64_t max_steps, Clock clock)
    : max_steps_(max_steps), limit_(limit), clock_(std::move(clock)), start_(clock_()) {}

bool Budget::time_left() const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(clock_() - start_).count();
  if (elapsed < 0) return true;  // a clock that is monotonic never gets here
  // Whole seconds decide first and nanoseconds break the tie: with a limit of 1 s and 500 ns,
  // 1'000'000'499 ns passes and 1'000'000'500 ns fails.
  const auto seconds = static_cast<std::uint64_t>(elapsed / 1'000'000'000);
  const auto nanos = static_cast<std::uint32_t>(elapsed % 1'000'000'000);
  return seconds < limit_.seconds || (seconds == limit_.seconds && nanos < limit_.nanos);
}

Status Budget::check() {
  if (!time_left() || steps_ >= max_steps_) return fail(kExhausted);
  // A refused check charges nothing, so steps_ stays at or below max_steps_.
  ++steps_;
  return {};
}

Status Budget::poll() const {
  if (!time_left()) return fail(kExhausted);
  return {};
}

Status Budget::precheck() const {
  if (steps_ >= max_steps_ || !time_left()) return fail(kExhausted);
  return {};
}

}  // namespace ime::choice_projection
