/*
 * Shared fixtures for the signed choice tests: two word features, and helpers that turn plain
 * doubles into records and records into a state.
 */
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "user/signed_choice/signed_choice_state.h"

namespace ime::signed_choice::testing {

inline const Feature kA = Feature::word("a");
inline const Feature kB = Feature::word("b");

// A record whose contributions are the exact values of the given doubles.
inline ActorRecord record(std::string writer, std::uint64_t revision,
                          const std::map<Feature, double>& values) {
  ActorRecord result{std::move(writer), revision, {}};
  // Zeros are stored too, so tests can build records that validation refuses.
  for (const auto& [feature, value] : values) result.parameters[feature] = Dyadic::from_f64(value);
  return result;
}

// Throws on refused records, so a broken fixture ends the test with the state's own message.
inline SignedChoiceState state_of(std::vector<ActorRecord> records) {
  auto state = SignedChoiceState::from_records(std::move(records));
  if (!state) throw std::runtime_error(state.error().message());
  return std::move(state).value();
}

}  // namespace ime::signed_choice::testing
