#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "owner/writer_ownership/installation_id.h"
#include "owner/writer_ownership/owned_user_model.h"
#include "owner/writer_ownership/writer_transaction.h"
#include "temp_dir.h"
#include "user/user_model/user_model.h"

namespace ime::testing {

// A folder with an installation identity and a user model of the language
// (English unless given) attached to "<lang>_user.json" in it.
class OwnerFolder {
 public:
  explicit OwnerFolder(std::string lang = "en") : lang_(std::move(lang)) {
    auto installation = writer_ownership::LocalInstallationId::load_or_create(dir_ / "identity");
    if (!installation) ADD_FAILURE() << installation.error().message();
    installation_ = std::move(installation).value();
  }

  const std::filesystem::path& dir() const { return dir_.path(); }
  std::filesystem::path model_path() const { return dir_ / (lang_ + "_user.json"); }
  std::filesystem::path record_path() const { return dir_ / ("." + lang_ + "_user.json.ownership.json"); }
  std::filesystem::path lock_path() const { return dir_ / ("." + lang_ + "_user.json.ownership.lock"); }
  const writer_ownership::LocalInstallationId& installation() const { return installation_; }

  user_model::UserModel model(bool incognito = false) const {
    auto model = user_model::UserModel::create(lang_, model_path(), std::nullopt, incognito, false);
    if (!model) ADD_FAILURE() << model.error().message;
    return std::move(model).value();
  }

  writer_ownership::WriterTransaction begin(writer_ownership::WriterPurpose purpose) const {
    auto transaction = writer_ownership::WriterTransaction::begin(installation_, model(), purpose);
    if (!transaction) ADD_FAILURE() << transaction.error().message();
    return std::move(transaction).value();
  }

  std::optional<writer_ownership::Binding> record() const {
    const auto bytes = model_storage::read_published_bytes(record_path());
    if (!bytes || !*bytes) return std::nullopt;
    return writer_ownership::Binding::parse(**bytes);
  }
  std::optional<std::string> model_bytes() const {
    auto bytes = model_storage::read_published_bytes(model_path());
    return bytes ? *bytes : std::nullopt;
  }

  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      found.insert(entry.path().filename());
    return found;
  }
  // The files of an installation with one model and nothing else.
  std::set<std::string> settled_names() const {
    std::set<std::string> expected = {"identity", ".identity.lock", lock_path().filename(),
                                      record_path().filename()};
    if (std::filesystem::exists(model_path())) expected.insert(model_path().filename());
    return expected;
  }

 private:
  std::string lang_;
  TempDir dir_;
  writer_ownership::LocalInstallationId installation_;
};

// A candidate of `snapshot` that learned the words.
inline user_model::UserModel learned(const user_model::UserModel& snapshot,
                                     const std::vector<std::string>& words) {
  user_model::UserModel candidate = snapshot;
  candidate.learn(words, 1);
  return candidate;
}

// Stages `candidate` for `purpose`, failing the test when it cannot.
inline user_model::PreparedCandidate staged(const user_model::UserModel& candidate,
                                            writer_ownership::WriterPurpose purpose) {
  auto prepared = user_model::UserModel::prepare_for_mutation_with_snapshot(candidate, purpose);
  if (!prepared) ADD_FAILURE() << prepared.error().message;
  return std::move(prepared).value();
}

// Learns `words` into the model file through one whole transaction and gives
// the new clean checkpoint. `with_row` also gives the writer a signed row (or
// advances it once).
inline writer_ownership::Checkpoint learn_through(const OwnerFolder& folder,
                                                  const std::vector<std::string>& words,
                                                  bool with_row = false) {
  using writer_ownership::WriterPurpose;
  auto transaction = folder.begin(WriterPurpose::kAutomaticLearning);
  user_model::UserModel candidate = learned(transaction.snapshot(), words);
  if (with_row) {
    auto& state = candidate.choice_mut().signed_state;
    const auto committed = state.commit_local(transaction.checkpoint().writer, state.frontier(),
                                              {{signed_choice::Feature::word(words.front()), 0.5}});
    if (!committed) ADD_FAILURE() << "signed row";
  }
  auto prepared =
      std::move(transaction)
          .prepare(staged(candidate, WriterPurpose::kAutomaticLearning), WriterPurpose::kAutomaticLearning);
  if (!prepared) {
    ADD_FAILURE() << prepared.error().message();
    return {};
  }
  user_model::UserModel slot = candidate;
  auto committed = std::move(*prepared).commit_into(slot);
  auto* published = std::get_if<writer_ownership::PublishedOwnedUserModel>(&committed);
  if (published == nullptr) {
    ADD_FAILURE() << "commit rejected";
    return {};
  }
  writer_ownership::Checkpoint after = published->after;
  const auto outcome = std::move(*published).finish_durability();
  if (outcome.durability.kind != writer_ownership::Durability::Kind::kDurable || !outcome.ownership)
    ADD_FAILURE() << "write not finished";
  return after;
}

// Whether nobody holds the lock of `path` right now.
inline bool lock_is_free(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// Failed expectations of the running test so far.
inline int failures_so_far() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int i = 0; i < result->total_part_count(); ++i)
    failures += result->GetTestPartResult(i).failed() ? 1 : 0;
  return failures;
}

// Runs `body` in a forked child, which then exits with 1 when an
// expectation failed in it, else 0. Failed expectations print from the child.
template <class Body>
[[noreturn]] void run_as_child(const Body& body) {
  const int before = failures_so_far();
  body();
  ::_exit(failures_so_far() > before ? 1 : 0);
}

// Runs `body` in a child process and gives its exit status: 0 when every
// expectation in it held.
inline int run_in_child(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) run_as_child(body);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace ime::testing
