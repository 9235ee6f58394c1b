#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/model_storage/model_storage.h"
#include "user/user_model/model_write.h"
#include "user/user_model/published_model.h"

namespace ime::user_model {

struct PreparedCandidate;
struct PublishedSnapshot;

// A handle to one immutable PublishedModel. Copies share the model; a change
// through `model_mut` first gives this handle a private copy when the model
// is shared, so readers holding other handles keep seeing the old values.
class UserModel {
 public:
  // The most a model file may hold: several times what a model within
  // learning's bounds writes. A larger file is refused before it is read.
  static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{16} << 20;

  // A missing model file gives an empty model attached to it; a block-list
  // problem is kept in `block_list.problem`, never a failure. A file that
  // holds more words or pairs than learning keeps is cut as learning's
  // pruning cuts it.
  static Result<UserModel> create(std::string lang, const std::optional<std::filesystem::path>& model_path,
                                  const std::optional<std::filesystem::path>& block_list_path, bool incognito,
                                  bool fold_case);
  // Decodes the text against a bare model of the language; nothing is kept.
  static Status validate_snapshot(const std::string& lang, std::string_view text);

  const PublishedModel& model() const { return *model_; }
  PublishedModel& model_mut();
  choice_model::ChoiceModel& choice_mut();
  void refresh_choice_words();
  void set_incognito(bool incognito);
  bool same_published_values(const UserModel& other) const;

  double score(std::string_view word, std::optional<std::string_view> previous = std::nullopt) const;
  std::vector<std::string> words_with_prefix(std::string_view prefix) const;

  void fixture_set_pair(const std::string& pair_key, double count);

  // Snapshot text and its decoding. A decoded model takes the language,
  // attachment, flags and block list of the model it was decoded against,
  // which itself never changes.
  std::string snapshot_json() const;
  Result<UserModel> decode_snapshot(std::string_view text) const;
  // Points this handle at the decoded text; false leaves it unchanged.
  bool restore_snapshot_exact(std::string_view text);
  Result<PublishedSnapshot> read_published_snapshot() const;
  // What this model's file stands for while it does not exist: an empty
  // model with this model's language, flags, attachment and block list.
  Result<UserModel> empty_disk_model() const;

  // Writing: the published model is always the decoding of its own snapshot,
  // and a handle moves to it only once the file is in place. `save` and
  // `publish_candidate` hold the model file's ownership lock while they
  // write, as a writer lease does: a thread holding a lease on the file must
  // not call them.
  ModelSaveOutcome save() const;
  static Result<PreparedCandidate> prepare_for_mutation_with_snapshot(UserModel candidate,
                                                                      WriterPurpose purpose);
  ModelSaveOutcome publish_candidate(UserModel candidate, WriterPurpose purpose);

  // Cuts a model that holds more words or pairs than learning keeps to what
  // learning's pruning keeps (without decay); any other model stays shared.
  void keep_within_learning_bounds();

  // Learning. Decay and pruning run only with an empty context and a factor
  // below 1; incognito models learn nothing.
  void learn_incremental(const std::vector<std::string>& words, const std::vector<std::string>& context,
                         double decay);
  void learn(const std::vector<std::string>& words, double decay) { learn_incremental(words, {}, decay); }
  bool learn_zh_word(const std::string& text, const std::string& reading, bool register_reading, double time);
  void unlearn(const std::vector<std::string>& words);

  // Whole-model candidates, each one model revision above this model.
  Result<UserModel> reset_candidate() const;
  Result<UserModel> rejection_candidate(const std::string& word) const;
  Result<UserModel> import_candidate(std::string_view text, bool merge) const;
  Status check_actor_forks(const UserModel& imported) const;
  std::string export_text() const;

  ModelSaveOutcome reset();
  ModelSaveOutcome reject_candidate(const std::string& word);
  ModelSaveOutcome import_snapshot_commit(std::string_view text, bool merge);
  bool import_snapshot(std::string_view text, bool merge);

 private:
  explicit UserModel(std::shared_ptr<PublishedModel> model) : model_(std::move(model)) {}
  PublishedModel& make_private();
  void decay_and_prune(double decay);

  std::shared_ptr<PublishedModel> model_;
};

// A candidate ready to publish: its staged file (absent when nothing is to
// be written), the model decoded from its snapshot, and that snapshot.
struct PreparedCandidate {
  std::optional<model_storage::PreparedModelWrite> write;
  UserModel model;
  std::string text;
};

// The model of the published file and the file's bytes (absent: no file).
struct PublishedSnapshot {
  UserModel model;
  std::optional<std::string> bytes;
};

}  // namespace ime::user_model
