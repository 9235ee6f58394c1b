#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/result.h"
#include "text/json/json_value.h"
#include "user/signed_choice/dyadic.h"
#include "user/signed_choice/signed_choice_state.h"

namespace ime::choice_model {

// The feature contract every choice model is written with; the reader
// refuses any other.
inline constexpr const char* kFeatureContract = "tolv.choice.word-pair.v1";

struct LastCommit {
  std::string owner;
  std::uint64_t sequence = 0;  // at least 1
  bool operator==(const LastCommit&) const = default;
};

// What the user was shown and chose among Chinese candidates: the exact
// per-writer signed weights, the readings each chosen word was registered
// under, the rejected candidates, the model revision and the last commit.
// A plain value; every text is nonempty and free of NUL.
struct ChoiceModel {
  std::optional<LastCommit> last_commit;
  signed_choice::SignedChoiceState signed_state;
  std::map<std::string, std::set<std::string>> registered_readings;  // no empty set
  std::set<std::string> rejected_candidates;
  std::uint64_t model_revision = 0;

  // Reads the "choice" object of a snapshot with every check; the first
  // failure is the message.
  static Result<ChoiceModel> from_json(const json::Value& value);
  // Compact canonical text: equal models give byte-identical texts.
  std::string to_json() const;

  // From the Chinese words of a snapshot without a choice model: every
  // reading with a count above zero is registered for its word. `words` is
  // any sequence of records with `text` and `codes` (reading, count) lists.
  template <class Words>
  static ChoiceModel from_legacy(const Words& words);

  // Merges another model's writers (highest revision wins, a fork fails),
  // readings and rejected words into this one; revision and last commit stay.
  // Returns whether anything changed. A failure changes nothing.
  Result<bool> merge_from(const ChoiceModel& other);

  // The choice state, read by registration and eviction: views over the
  // signed weights, never stored apart from them. Registered arcs are the
  // signed targets, admitted words the texts with a word weight; the
  // protected texts are the registered arcs.
  const std::set<std::string, std::less<>>& registered_arcs() const { return signed_state.targets(); }
  const signed_choice::SignedChoiceState::Row& admitted_words() const { return signed_state.words(); }
  const std::set<std::string, std::less<>>& protected_texts() const { return registered_arcs(); }

  bool operator==(const ChoiceModel&) const = default;
};

// {"coefficient":"…","exponent":"…"} of the canonical parts.
std::string dump_dyadic(const signed_choice::Dyadic& value);
// {"a":1,"b":1} in element order.
void dump_support(const std::set<std::string>& elements, std::string& out);

template <class Words>
ChoiceModel ChoiceModel::from_legacy(const Words& words) {
  ChoiceModel model;
  for (const auto& word : words) {
    for (const auto& [reading, count] : word.codes) {
      if (count > 0) model.registered_readings[word.text].insert(reading);
    }
  }
  return model;
}

}  // namespace ime::choice_model
