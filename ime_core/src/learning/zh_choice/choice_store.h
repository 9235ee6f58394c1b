#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "user/choice_model/choice_model.h"

namespace ime::zh_choice {

// Where an engine keeps what the user chose among Chinese candidates: the
// attached user model, or the engine's own fallback store without one.
class ChoiceStore {
 public:
  virtual ~ChoiceStore() = default;

  virtual const choice_model::ChoiceModel& choice() const = 0;
  // The learned count of each word (the table the model exports as its
  // words); a missing word counts 0.
  virtual const std::unordered_map<std::string, double>& word_counts() const = 0;
  // Makes the store exclusive to this engine first: views sharing it keep
  // the old values.
  virtual choice_model::ChoiceModel& choice_mut() = 0;
  // Rebuilds the user's Chinese word list from the registered readings,
  // after making the store exclusive.
  virtual void refresh_choice_words() = 0;
};

// Whether the text is a registered arc of the choice state or has readings
// registered.
inline bool arc_registered(const choice_model::ChoiceModel& model, std::string_view text) {
  return model.registered_arcs().contains(text) || model.registered_readings.contains(std::string(text));
}

// Whether the word is admitted by the choice state or has readings registered.
inline bool word_admitted(const choice_model::ChoiceModel& model, std::string_view word) {
  return model.admitted_words().contains(word) || model.registered_readings.contains(std::string(word));
}

inline bool candidate_rejected(const choice_model::ChoiceModel& model, std::string_view text) {
  return model.rejected_candidates.contains(std::string(text));
}

}  // namespace ime::zh_choice
