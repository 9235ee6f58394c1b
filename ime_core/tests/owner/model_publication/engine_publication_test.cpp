/*
 * Takes a model change along its whole path: a writer is made from a query engine, its candidate
 * copy is edited, prepare turns it into a publication, and publish swaps it into the live engine.
 * Each stage is consumed by a move into the next, and the path ends in finish_durability after a
 * commit or in abort after a rejection. The tests compare three places that have to agree at every
 * stage: the live engine, the files in the owner folder, and the ownership record with its lock.
 * Persistent writers carry a locked transaction on the model file, while volatile ones change
 * memory only.
 */
#include "owner/model_publication/engine_publication.h"

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/engine/engine_fixture.h"
#include "owner/model_publication/engine_model_writer.h"
#include "owner/owner_fixture.h"

namespace ime::model_publication {
namespace {

namespace fs = std::filesystem;
using engine::Engine;
using testing::learn_through;
using testing::lock_is_free;
using testing::OwnerFolder;
using user_model::UserModel;
using writer_ownership::Binding;
using writer_ownership::Checkpoint;
using writer_ownership::Durability;
using writer_ownership::WriterDiskStamp;

constexpr WriterPurpose kLearning = WriterPurpose::kAutomaticLearning;

class EnginePublication : public ::testing::Test {
 protected:
  // Passing nullopt gives an engine without a user model, which only a volatile writer accepts.
  Engine engine_with(std::optional<UserModel> model) {
    Engine engine = language_.shell("en", {{"hello", 5}, {"world", 3}});
    engine.set_user(std::move(model));
    return engine;
  }

  // Begins a transaction on the owner folder and hands it to the writer, so the folder stays
  // locked for as long as that transaction lives. EXPECT is used because ASSERT needs a function
  // that returns void; the error text is evaluated only when the check fails.
  EngineModelWriter persistent(const Engine& query, WriterPurpose purpose = kLearning) {
    auto writer = EngineModelWriter::persistent(query, owner_.begin(purpose));
    EXPECT_TRUE(writer.ok()) << writer.error().message();
    return std::move(writer).value();
  }

  // Takes the writer by value because prepare consumes it, so callers have to move theirs in.
  PreparedEnginePublication prepared(EngineModelWriter writer, WriterPurpose purpose = kLearning) {
    auto prepared = std::move(writer).prepare(purpose);
    EXPECT_TRUE(prepared.ok()) << prepared.error().message();
    return std::move(prepared).value();
  }

  // Recognises staged files by their name prefix. They are there between prepare and the end of a
  // publication, and must be gone once it has settled.
  bool has_staged_files() const {
    for (const std::string& name : owner_.names()) {
      if (name.starts_with(".ime-model-v2-")) return true;
    }
    return false;
  }

  testing::LanguageFolder language_;
  OwnerFolder owner_;
};

TEST_F(EnginePublication, APersistentWriterPublishesIntoTheLiveEngineAndTheFile) {
  const Checkpoint old_state = learn_through(owner_, {"old"});
  Engine live = engine_with(owner_.model());
  EngineModelWriter writer = persistent(live);
  // The transaction goes on under the writer identity already on record; it does not make a new
  // one.
  EXPECT_EQ(writer.writer_identity(), old_state.writer);
  writer.candidate().user_mut()->learn({"hello"}, 1);
  EXPECT_EQ(live.user()->model().uni.count("hello"), 0u);  // the candidate is a copy

  PreparedEnginePublication publication = prepared(std::move(writer));
  EXPECT_TRUE(publication.changes_query_view());
  // Preparing has already announced the write on disk, while the live engine and the model file
  // still hold the old values.
  ASSERT_TRUE(std::holds_alternative<Binding::Pending>(owner_.record()->phase));

  auto published = std::move(publication).publish(live);
  auto* committed = std::get_if<CommittedEnginePublication>(&published);
  ASSERT_NE(committed, nullptr);
  EXPECT_EQ(live.user()->model().uni.at("hello"), 1);
  // The commit hands back the engine as it was before the swap, still with its old model.
  EXPECT_EQ(committed->previous.user()->model().uni.count("hello"), 0u);

  const PublicationOutcome outcome = std::move(*committed).finish_durability();
  ASSERT_TRUE(outcome.ownership);
  EXPECT_FALSE(outcome.ownership->error);
  EXPECT_EQ(outcome.durability.kind, Durability::Kind::kDurable);
  ASSERT_TRUE(outcome.stamp);
  // The stamp, the record and the file must describe one state: the image in the stamp's
  // checkpoint is that of the bytes now on disk, and the clean record holds the same checkpoint.
  const Checkpoint& settled = std::get<WriterDiskStamp>(*outcome.stamp).checkpoint;
  EXPECT_EQ(settled.writer, old_state.writer);
  EXPECT_EQ(settled.image, writer_ownership::image_of(owner_.model_bytes()));
  EXPECT_EQ(std::get<Binding::Clean>(owner_.record()->phase).checkpoint, settled);
  EXPECT_TRUE(owner_.model().same_published_values(*live.user()));
  EXPECT_TRUE(lock_is_free(owner_.lock_path()));
  EXPECT_EQ(owner_.names(), owner_.settled_names());
}

TEST_F(EnginePublication, APersistentWriterNeedsTheQueryEnginesOwnFile) {
  const auto elsewhere = UserModel::create("en", owner_.dir() / "other.json", std::nullopt, false, false);
  struct Case {
    const char* name;
    std::optional<UserModel> query_model;
    WriterPurpose purpose;
    UserModel transaction_model;
    // An empty message marks a row that must be accepted.
    std::string message;
  };
  // Sharing a file is not enough. In row three the query is incognito and the transaction's model
  // is not, so they differ although the path is the same. In the last row both are incognito and
  // the purpose is a reset, which is allowed.
  const Case cases[] = {
      {"no user model", std::nullopt, kLearning, owner_.model(), "persistent writer needs an attachment"},
      {"another file", *elsewhere, kLearning, owner_.model(),
       "writer transaction differs from the query attachment"},
      {"learning while incognito", owner_.model(true), kLearning, owner_.model(),
       "writer transaction differs from the query attachment"},
      {"reset while incognito", owner_.model(true), WriterPurpose::kReset, owner_.model(true), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Engine query = engine_with(c.query_model);
    // Begun directly and not through the fixture, because the rows choose their own transaction
    // model.
    auto transaction =
        writer_ownership::WriterTransaction::begin(owner_.installation(), c.transaction_model, c.purpose);
    ASSERT_TRUE(transaction.ok());
    const auto writer = EngineModelWriter::persistent(query, std::move(transaction).value());
    // An accepted writer still owns its transaction, so the checks on a refusal, the free lock
    // among them, do not apply to it.
    if (c.message.empty()) {
      EXPECT_TRUE(writer.ok());
      continue;
    }
    ASSERT_FALSE(writer.ok());
    EXPECT_EQ(writer.error().message(), c.message);
    EXPECT_EQ(writer.error().kind, model_storage::IoError::Kind::kInvalidInput);
    // The refused call had taken the transaction over, and the lock must not stay behind with it.
    EXPECT_TRUE(lock_is_free(owner_.lock_path()));
  }
}

TEST_F(EnginePublication, AVolatileWriterServesModelsWithoutFileAndIncognitoModels) {
  const Engine persistent_model = engine_with(owner_.model());
  const auto refused = EngineModelWriter::volatile_writer(persistent_model, "volatile:1");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "persistent models require a locked writer transaction");
  // The length of 3 keeps the zero byte inside the string; built from the bare literal it would
  // end after the a. The engine has no user model, which is acceptable, so only the identity can
  // be at fault.
  for (const std::string& identity : {std::string(), std::string("a\0b", 3)}) {
    const auto invalid = EngineModelWriter::volatile_writer(engine_with(std::nullopt), identity);
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error().message(), "invalid volatile writer identity");
  }

  // An incognito model with a file changes only in memory.
  Engine live = engine_with(owner_.model(true));
  auto writer = EngineModelWriter::volatile_writer(live, "volatile:1");
  ASSERT_TRUE(writer.ok());
  EXPECT_EQ(writer->writer_identity(), "volatile:1");
  writer->candidate().user_mut()->model_mut().uni["typed"] = 2;
  PreparedEnginePublication publication = prepared(std::move(writer).value());
  auto published = std::move(publication).publish(live);
  ASSERT_TRUE(std::holds_alternative<CommittedEnginePublication>(published));
  EXPECT_EQ(live.user()->model().uni.at("typed"), 2);
  const PublicationOutcome outcome =
      std::get<CommittedEnginePublication>(std::move(published)).finish_durability();
  // Nothing was written, so there is no ownership result and no stamp, and the model file still
  // does not exist.
  EXPECT_FALSE(outcome.ownership);
  EXPECT_EQ(outcome.durability.kind, Durability::Kind::kNotWritten);
  EXPECT_FALSE(outcome.stamp);
  EXPECT_TRUE(owner_.names().contains("identity"));
  EXPECT_FALSE(fs::exists(owner_.model_path()));
}

TEST_F(EnginePublication, AVolatileWriterWithoutUserModelPublishesNoModel) {
  Engine live = engine_with(std::nullopt);
  PreparedEnginePublication publication =
      prepared(EngineModelWriter::volatile_writer(live, "volatile:2").value());
  // The variant holds an optional model that is empty, so publishing has nothing to swap and the
  // query view stays the same.
  EXPECT_FALSE(std::get<std::optional<UserModel>>(publication.model));
  EXPECT_FALSE(publication.changes_query_view());
  auto published = std::move(publication).publish(live);
  const PublicationOutcome outcome =
      std::get<CommittedEnginePublication>(std::move(published)).finish_durability();
  EXPECT_EQ(outcome.durability.kind, Durability::Kind::kNotWritten);
  EXPECT_FALSE(outcome.ownership);
}

TEST_F(EnginePublication, PrepareRefusesACandidateThatChangedMoreThanItsModel) {
  const auto elsewhere = UserModel::create("en", owner_.dir() / "other.json", std::nullopt, false, false);
  struct Case {
    const char* name;
    std::function<void(Engine&)> change;
    std::string message;
  };
  // The first two rows touch settings of the engine, the last two the model's tie to its file;
  // each kind has its own message.
  const Case cases[] = {
      {"recall flags", [](Engine& e) { e.set_recall_flags(1); },
       "model candidate changed query configuration"},
      {"cache weight", [](Engine& e) { e.set_cache_gamma(0.25); },
       "model candidate changed query configuration"},
      {"model of another file", [&](Engine& e) { e.set_user(*elsewhere); },
       "model candidate changed its attachment or policy"},
      {"model removed", [](Engine& e) { e.set_user(std::nullopt); },
       "model candidate changed its attachment or policy"},
  };
  learn_through(owner_, {"old"});
  const Binding clean = *owner_.record();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Engine live = engine_with(owner_.model());
    // Both kinds of writer have to refuse. The volatile one gets an incognito model, since it
    // would turn down an ordinary model with a file before prepare was reached.
    for (bool persistent_writer : {true, false}) {
      const Engine query = persistent_writer ? live : engine_with(owner_.model(true));
      EngineModelWriter writer = persistent_writer
                                     ? persistent(query)
                                     : EngineModelWriter::volatile_writer(query, "volatile:3").value();
      c.change(writer.candidate());
      const auto refused = std::move(writer).prepare(kLearning);
      ASSERT_FALSE(refused.ok());
      EXPECT_EQ(refused.error().message(), c.message);
    }
    // The refusal comes before anything is staged or announced: the record equals the one read
    // before the loop, and the next row can take the lock again.
    EXPECT_EQ(owner_.record(), clean);
    EXPECT_FALSE(has_staged_files());
    EXPECT_TRUE(lock_is_free(owner_.lock_path()));
  }
}

// The live engine moved on after the writer was taken: nothing is published,
// and aborting gives back the clean record and the lock.
TEST_F(EnginePublication, AStaleViewPublishesNothing) {
  struct Case {
    const char* name;
    std::function<void(Engine&)> move_on;
  };
  // Equal values do not help: row one reloads the same file and still counts as a different view.
  // In row two merely asking for the mutable runtime is enough, as its result is dropped.
  const Case cases[] = {
      {"another model object", [this](Engine& e) { e.set_user(owner_.model()); }},
      {"another runtime", [](Engine& e) { e.runtime_mut(); }},
      {"another configuration", [](Engine& e) { e.set_cache_gamma(0.5); }},
  };
  const Checkpoint old_state = learn_through(owner_, {"old"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine live = engine_with(owner_.model());
    EngineModelWriter writer = persistent(live);
    writer.candidate().user_mut()->learn({"hello"}, 1);
    PreparedEnginePublication publication = prepared(std::move(writer));
    c.move_on(live);
    // Copied after the engine has moved on, so the comparison below shows that publish itself
    // changed nothing.
    const Engine before = live;

    auto published = std::move(publication).publish(live);
    auto* rejected = std::get_if<RejectedEnginePublication>(&published);
    ASSERT_NE(rejected, nullptr);
    EXPECT_EQ(rejected->error.debug_text(), "StaleView");
    EXPECT_TRUE(Engine::same_query_view(live, before));
    // A stale view is found before the commit, so the staged files, the pending record and the
    // lock all stay with the rejection until it is aborted.
    EXPECT_TRUE(has_staged_files());
    EXPECT_TRUE(std::holds_alternative<Binding::Pending>(owner_.record()->phase));
    EXPECT_FALSE(lock_is_free(owner_.lock_path()));

    const auto aborted = std::move(*rejected).abort();
    EXPECT_TRUE(aborted.owned);
    EXPECT_TRUE(aborted.abort.ok());
    EXPECT_EQ(aborted.error.kind, PublicationError::Kind::kStaleView);
    // Back at the state from before the loop, which is why one old_state serves every row.
    EXPECT_EQ(std::get<Binding::Clean>(owner_.record()->phase).checkpoint, old_state);
    EXPECT_EQ(owner_.names(), owner_.settled_names());
    EXPECT_TRUE(lock_is_free(owner_.lock_path()));
  }
}

TEST_F(EnginePublication, AFailedCommitIsAStorageRejection) {
  Engine live = engine_with(owner_.model());
  // Kept as an address, so the later check shows that the very same model object is still in place
  // and not just an equal one.
  const user_model::PublishedModel* old_values = &live.user()->model();
  EngineModelWriter writer = persistent(live);
  const std::string writer_identity = writer.writer_identity();
  writer.candidate().user_mut()->learn({"hello"}, 1);
  PreparedEnginePublication publication = prepared(std::move(writer));
  // No model file has been written in this test, so a directory can take its path. The rename of
  // the staged file onto it then fails with "Is a directory".
  fs::create_directories(owner_.model_path() / "inside");

  auto published = std::move(publication).publish(live);
  auto* rejected = std::get_if<RejectedEnginePublication>(&published);
  ASSERT_NE(rejected, nullptr);
  EXPECT_EQ(rejected->error.debug_text(), "Storage(Os: Is a directory)");
  EXPECT_EQ(&live.user()->model(), old_values);
  // Unlike a stale view, a failed commit has already removed its staged file by the time it is
  // reported.
  EXPECT_FALSE(has_staged_files());

  // The directory goes first, so that abort finds the path as it was when the transaction began:
  // with no file.
  fs::remove_all(owner_.model_path());
  const auto aborted = std::move(*rejected).abort();
  EXPECT_TRUE(aborted.owned);
  EXPECT_TRUE(aborted.abort.ok());
  EXPECT_EQ(aborted.error.kind, PublicationError::Kind::kStorage);
  const std::optional<Binding> record = owner_.record();
  ASSERT_TRUE(record);
  // The image is nullopt because no model was ever stored, while the identity of the aborted
  // writer stays on record. The extra parentheses keep the macro from splitting its arguments at
  // the comma inside the braces.
  EXPECT_EQ(std::get<Binding::Clean>(record->phase).checkpoint, (Checkpoint{writer_identity, std::nullopt}));
  EXPECT_TRUE(lock_is_free(owner_.lock_path()));
}

}  // namespace
}  // namespace ime::model_publication
