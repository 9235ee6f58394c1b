#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "user/choice_model/choice_model.h"
#include "user/user_model/block_list.h"
#include "user/user_model/personal_pairs.h"
#include "user/user_model/zh_user_words.h"
#include "user/user_model/zh_word_list.h"

namespace ime::user_model {

// A derived value built by the first reader that needs it and shared by the
// later ones; emptied whenever the model changes.
class EvidenceCache {
 public:
  EvidenceCache() = default;
  EvidenceCache(const EvidenceCache& other) : value_(other.get()) {}
  EvidenceCache& operator=(const EvidenceCache& other);

  std::shared_ptr<const void> get() const;
  template <class Build>
  std::shared_ptr<const void> get_or_build(Build build) const {
    std::lock_guard lock(mutex_);
    if (!value_) value_ = build();
    return value_;
  }
  // Stores a value finished outside the cache unless one is there already;
  // returns the stored one, so concurrent builders all use the first.
  std::shared_ptr<const void> offer(std::shared_ptr<const void> value) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const void> value_;
};

// Everything one language's user model knows. Shared read-only between
// handles; see UserModel for how it changes.
struct PublishedModel {
  std::string lang;
  std::unordered_map<std::string, double> uni;
  PersonalPairs personal_pairs;
  std::unordered_map<std::string, std::string> display;
  ZhUserWords zh_words;
  ZhUserWords choice_words;
  ZhWordList zh_word_list;  // `zh_words` and `choice_words` joined
  choice_model::ChoiceModel choice;
  std::optional<std::filesystem::path> attachment;
  BlockList block_list;
  double n = 0;
  double mass = 0;
  EvidenceCache evidence_caches[2];
  bool incognito = false;
  bool fold_case = false;

  // The key a word is counted under: its full lower-case mapping when case
  // is folded, the text itself otherwise.
  std::string key(std::string_view text) const;
  bool pair_blocked(std::string_view previous, std::string_view next) const;
  // Sets `mass` to the total of `uni`, after a change that is not one step.
  void recount_mass();
  // The Chinese words the engine searches and resolves.
  const ZhUserWords& zh_word_list_joined() const { return zh_word_list.get(zh_words, choice_words); }
  // The form a word is shown in: its display form, else its key.
  const std::string& shown_form(const std::string& key) const;
};

}  // namespace ime::user_model
