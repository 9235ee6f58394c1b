/*
 * Scores a candidate against the accepted set in one pass that gathers both its longest accepted
 * prefix and the mass its accepted extensions already cover.
 */
#include "certified/zh_prediction/search/marginal_gain.h"

#include <algorithm>
#include <cstdint>

#include "text/utf8.h"

namespace ime::zh_prediction::search {

using scaled::Interval;

Interval marginal_gain(const Candidate& candidate, std::span<const Candidate> accepted) {
  const std::string& c = candidate.surface;
  std::uint64_t offered = 0;
  Interval extensions;
  for (const Candidate& a : accepted) {
    if (c.starts_with(a.surface)) offered = std::max<std::uint64_t>(offered, utf8::count(a.surface));
    if (!a.surface.starts_with(c)) continue;
    // A longer extension lies inside the mass of a shorter one it begins with.
    const bool shadowed = std::ranges::any_of(accepted, [&](const Candidate& other) {
      // The strict size test keeps `a` from shadowing itself. With "ab" and "abc" accepted,
      // candidate "a" loses the mass of "ab" alone.
      return other.surface.starts_with(c) && other.surface.size() < a.surface.size() &&
             a.surface.starts_with(other.surface);
    });
    if (!shadowed) extensions = Interval::add(extensions, a.probability);
  }
  const Interval marginal = Interval::sub_nonnegative(candidate.probability, extensions);
  // `offered` counts a prefix of `c`, so the subtraction cannot wrap; it is 0 if `c` itself is
  // accepted.
  return Interval::scale_u64(marginal, utf8::count(c) - offered);
}

}  // namespace ime::zh_prediction::search
