#pragma once

#include "learning/zh_choice/choice_store.h"
#include "user/user_model/user_model.h"

namespace ime::zh_choice {

// The choice store of an attached user model: changes go through the
// model's copy on write, so other handles keep the published values.
class UserModelChoiceStore final : public ChoiceStore {
 public:
  explicit UserModelChoiceStore(user_model::UserModel& model) : model_(model) {}

  const choice_model::ChoiceModel& choice() const override { return model_.model().choice; }
  const std::unordered_map<std::string, double>& word_counts() const override { return model_.model().uni; }
  choice_model::ChoiceModel& choice_mut() override { return model_.choice_mut(); }
  void refresh_choice_words() override { model_.refresh_choice_words(); }

 private:
  user_model::UserModel& model_;
};

}  // namespace ime::zh_choice
