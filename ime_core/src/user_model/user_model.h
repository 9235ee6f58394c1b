#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"
#include "user_model/published_model.h"

namespace ime::user_model {

// A handle to one immutable PublishedModel. Copies share the model; a change
// through `model_mut` first gives this handle a private copy when the model
// is shared, so readers holding other handles keep seeing the old values.
class UserModel {
 public:
  // A missing model file gives an empty model attached to it; a block-list
  // problem is kept in `block_list.problem`, never a failure.
  static Result<UserModel> create(std::string lang, const std::optional<std::filesystem::path>& model_path,
                                  const std::optional<std::filesystem::path>& block_list_path, bool incognito,
                                  bool fold_case);

  const PublishedModel& model() const { return *model_; }
  PublishedModel& model_mut();
  choice_model::ChoiceModel& choice_mut();
  void refresh_choice_words();
  void set_incognito(bool incognito);
  bool same_published_values(const UserModel& other) const;

  double score(std::string_view word, std::optional<std::string_view> previous = std::nullopt) const;
  std::vector<std::string> words_with_prefix(std::string_view prefix) const;

  void fixture_set_pair(const std::string& pair_key, double count);

 private:
  explicit UserModel(std::shared_ptr<PublishedModel> model) : model_(std::move(model)) {}
  PublishedModel& make_private();

  std::shared_ptr<PublishedModel> model_;
};

}  // namespace ime::user_model
