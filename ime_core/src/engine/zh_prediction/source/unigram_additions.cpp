// The unigram level of the words that strictly extend a prefix, added to a
// projection of the other levels' mass by next character.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "certified/zh_prediction/numeric/scalar.h"
#include "engine/zh_prediction/source/source.h"

namespace ime::zh_prediction::source {

namespace {

using numeric::Scalar;

// The unigram mass of the character's group that the filter left.
std::uint64_t remaining_mass(const FilteredPrefix& prefix, char32_t character) {
  const std::vector<PrefixIndex::Group>& groups = prefix.index->groups;
  const auto group =
      std::lower_bound(groups.begin(), groups.end(), character,
                       [](const PrefixIndex::Group& g, char32_t c) { return g.character < c; });
  const std::uint64_t mass = group != groups.end() && group->character == character ? group->mass : 0;
  const auto removed = prefix.removed.find(character);
  if (removed == prefix.removed.end()) return mass;
  // The filter books each rejected word under its own group.
  if (removed->second > mass) fatal("filtered unigram mass exceeds its group");
  return mass - removed->second;
}

// weight × mass / total.
template <class N>
Result<N> unigram_share(const N& weight, std::uint64_t mass, std::uint64_t total,
                        numeric::Arithmetic& arithmetic) {
  IME_TRY(arithmetic.check());
  IME_TRY_ASSIGN(share, Scalar<N>::ratio(mass, total, arithmetic));
  return Scalar<N>::times(weight, share, arithmetic);
}

}  // namespace

template <class N>
Status Source::add_unigram(numeric::Projection<N>& projection, const FilteredPrefix& prefix, const N& weight,
                           bool update_existing, numeric::Arithmetic& arithmetic) {
  using Entry = typename numeric::Projection<N>::Entry;
  const std::uint64_t total = total_unigram_frequency();

  if (projection.single()) {
    IME_TRY(arithmetic.check());
    const char32_t character = *projection.requested();
    const std::uint64_t mass = remaining_mass(prefix, character);
    if (!update_existing && mass == 0) return {};
    IME_TRY_ASSIGN(share, unigram_share(weight, mass, total, arithmetic));
    return projection.add(character, std::move(share), arithmetic);
  }

  std::vector<Entry> shares;
  if (!update_existing) {
    for (const PrefixIndex::Group& group : prefix.index->groups) {
      IME_TRY(arithmetic.check());
      const std::uint64_t mass = remaining_mass(prefix, group.character);
      if (mass == 0) continue;
      IME_TRY_ASSIGN(share, unigram_share(weight, mass, total, arithmetic));
      shares.push_back({group.character, std::move(share)});
    }
    return projection.add_sorted(std::move(shares), arithmetic);
  }

  // A character the filter took mass from must carry its own remaining
  // mass, even with nothing else behind it: the caller cannot count it
  // among the untouched unigram characters.
  for (const auto& [character, removed] : prefix.removed) {
    IME_TRY(arithmetic.check());
    const std::vector<Entry>& entries = projection.entries();
    const auto at = std::lower_bound(entries.begin(), entries.end(), character,
                                     [](const Entry& entry, char32_t c) { return entry.character < c; });
    const bool held = at != entries.end() && at->character == character;
    if (!held) IME_TRY(projection.add(character, Scalar<N>::zero(), arithmetic));
  }
  if (projection.entries().empty()) return {};
  for (const Entry& entry : projection.entries()) {
    IME_TRY(arithmetic.check());
    IME_TRY_ASSIGN(share, unigram_share(weight, remaining_mass(prefix, entry.character), total, arithmetic));
    shares.push_back({entry.character, std::move(share)});
  }
  return projection.add_sorted(std::move(shares), arithmetic);
}

template Status Source::add_unigram<scaled::Interval>(numeric::Projection<scaled::Interval>&,
                                                      const FilteredPrefix&, const scaled::Interval&, bool,
                                                      numeric::Arithmetic&);
template Status Source::add_unigram<numeric::Rational>(numeric::Projection<numeric::Rational>&,
                                                       const FilteredPrefix&, const numeric::Rational&, bool,
                                                       numeric::Arithmetic&);

}  // namespace ime::zh_prediction::source
