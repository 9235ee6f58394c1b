/*
 * Drives a writer's lease on a model file through its life: begin settles the record and gives a
 * snapshot, prepare checks a staged candidate and announces it, and then commit and finish, or
 * abort, end it. Each step takes over the object before it by move, and the lock file stays locked
 * while the lease lives. The tests compare the model file, the record, the staged files and the
 * lock after each outcome. A pending record names the state before and after a write, so the next
 * begin can tell from the file which of them holds. The last tests involve other processes.
 */
#include "owner/writer_ownership/writer_transaction.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "owner/owner_fixture.h"
#include "owner/writer_ownership/actor_rows.h"
#include "owner/writer_ownership/owned_user_model.h"

namespace ime::writer_ownership {
namespace {

namespace fs = std::filesystem;
using signed_choice::Feature;
using testing::learn_through;
using testing::learned;
using testing::lock_is_free;
using testing::OwnerFolder;
using testing::read_text;
using testing::staged;
using user_model::PreparedCandidate;
using user_model::UserModel;

constexpr WriterPurpose kLearning = WriterPurpose::kAutomaticLearning;

// Replaces the model file the way another program would: a whole new file.
void replace_behind_the_lease(const OwnerFolder& folder, const std::vector<std::string>& words) {
  // Neither the lock nor the record is touched, so afterwards the record still describes the old
  // bytes.
  UserModel other = learned(folder.model(), words);
  std::ofstream(folder.dir() / "elsewhere.json", std::ios::binary) << other.snapshot_json();
  // The rename swaps in a complete file with another inode, so no reader sees half a model and a
  // stamp of the old file stops matching.
  fs::rename(folder.dir() / "elsewhere.json", folder.model_path());
}

// Commits one step on top of the state's frontier: a writer without a row gets revision 1, and a
// row at revision 1 goes to 2. The assertion leaves this helper alone when it fails; the calling
// test goes on with a failure noted.
void advance_row(UserModel& model, const std::string& writer, double weight) {
  auto& state = model.choice_mut().signed_state;
  ASSERT_TRUE(state.commit_local(writer, state.frontier(), {{Feature::word("w"), weight}}).ok());
}

// The phase has to be clean, since std::get throws on a pending one. The reference points into the
// given binding, which must outlive it.
const std::string& clean_writer(const Binding& clean) {
  return std::get<Binding::Clean>(clean.phase).checkpoint.writer;
}
// An empty image means that the checkpoint was taken when there was no model file.
const std::optional<Bytes32>& clean_image(const Binding& clean) {
  return std::get<Binding::Clean>(clean.phase).checkpoint.image;
}

bool has_staged_files(const OwnerFolder& folder) {
  for (const std::string& name : folder.names()) {
    if (name.starts_with(".ime-model-v2-")) return true;
  }
  return false;
}

TEST(WriterTransaction, FirstBeginRecordsAMissingFile) {
  OwnerFolder folder;
  std::ofstream(folder.dir() / "block.tsv") << "spam\tblock_word\n";
  // The block list and case folding are set on this handle and there is no file to read, so the
  // checks on the snapshot below show that begin carries them over from the handle.
  const auto model = UserModel::create("en", folder.model_path(), folder.dir() / "block.tsv", false, true);
  ASSERT_TRUE(model.ok());
  const auto transaction = WriterTransaction::begin(folder.installation(), *model, kLearning);
  ASSERT_TRUE(transaction.ok()) << transaction.error().message();

  const Checkpoint& checkpoint = transaction->checkpoint();
  EXPECT_TRUE(checkpoint.writer.starts_with("w1:" + to_hex(folder.installation().id) + ":"));
  EXPECT_FALSE(checkpoint.image);
  EXPECT_EQ(transaction->destination(), fs::canonical(folder.dir()) / "en_user.json");
  // The record is already on disk before anything is learned. Its scope hashes the canonical
  // destination, so another path to the same folder leads to the same scope.
  EXPECT_EQ(folder.record(), (Binding{Binding::Clean{checkpoint}, folder.installation().id,
                                      model_scope(transaction->destination(), "en")}));

  const user_model::PublishedModel& snapshot = transaction->snapshot().model();
  EXPECT_EQ(snapshot.lang, "en");
  EXPECT_EQ(snapshot.attachment, model->model().attachment);
  EXPECT_TRUE(snapshot.fold_case);
  EXPECT_TRUE(snapshot.block_list.block_word.contains("spam"));
  EXPECT_TRUE(snapshot.uni.empty());
  // The transaction is still in scope here, and its lock lasts as long as it does.
  EXPECT_FALSE(lock_is_free(folder.lock_path()));
}

TEST(WriterTransaction, BeginAgainKeepsTheWriterAndWritesNothing) {
  OwnerFolder folder;
  // The transaction is a temporary that ends with this statement and frees the lock; the
  // checkpoint is copied out before that. Keeping it alive would make the second begin below wait
  // for a lock of its own thread.
  const Checkpoint first = folder.begin(WriterPurpose::kRead).checkpoint();
  const auto record_before = **stat_regular_stamp(folder.record_path());
  EXPECT_TRUE(lock_is_free(folder.lock_path()));
  EXPECT_EQ(folder.begin(WriterPurpose::kRead).checkpoint(), first);
  // The stamp includes the inode and the times, so even a rewrite with equal bytes would show up.
  EXPECT_EQ(**stat_regular_stamp(folder.record_path()), record_before);
}

TEST(WriterTransaction, AWriteIsAnnouncedCommittedAndSettled) {
  OwnerFolder folder;
  WriterTransaction transaction = folder.begin(kLearning);
  const Checkpoint before = transaction.checkpoint();
  const UserModel candidate = learned(transaction.snapshot(), {"hello"});
  // The transaction is used up here, and its lease goes on in the prepared write.
  auto prepared = std::move(transaction).prepare(staged(candidate, kLearning), kLearning);
  ASSERT_TRUE(prepared.ok()) << prepared.error().message();

  const fs::path staging = *prepared->write.staging();
  EXPECT_EQ(prepared->after.writer, before.writer);
  // The new image is the hash of the staged bytes, so it is known and can be announced while the
  // model file is still untouched.
  EXPECT_EQ(prepared->after.image, sha256(read_text(staging)));
  // The announcement is on disk before the model file appears. If the process stopped now, the
  // next begin would find the file matching `before` and continue from there.
  EXPECT_EQ(folder.record()->phase, (Binding::Phase(Binding::Pending{before, prepared->after})));
  EXPECT_FALSE(fs::exists(folder.model_path()));

  UserModel slot = folder.model();
  // Kept to show by address that the commit hands back the very model that was in the slot, and
  // not a copy with equal content.
  const user_model::PublishedModel* old_model = &slot.model();
  auto committed = std::move(*prepared).commit_into(slot);
  auto* published = std::get_if<PublishedOwnedUserModel>(&committed);
  ASSERT_NE(published, nullptr);
  EXPECT_EQ(slot.model().uni.at("hello"), 1);
  EXPECT_EQ(&published->previous.model(), old_model);
  EXPECT_EQ(image_of(folder.model_bytes()), published->after.image);

  const Checkpoint after = published->after;
  // Finishing turns the record into a clean one at the new checkpoint, gives a stamp for later
  // reuse and ends the lease.
  const FinishOutcome outcome = std::move(*published).finish_durability();
  EXPECT_EQ(outcome.durability.kind, Durability::Kind::kDurable);
  EXPECT_TRUE(outcome.ownership.ok());
  ASSERT_TRUE(outcome.stamp);
  EXPECT_EQ(std::get<WriterDiskStamp>(*outcome.stamp).checkpoint, after);
  EXPECT_EQ(std::get<Binding::Clean>(folder.record()->phase).checkpoint, after);
  EXPECT_EQ(folder.names(), folder.settled_names());
  EXPECT_TRUE(lock_is_free(folder.lock_path()));

  const WriterTransaction next = folder.begin(kLearning);
  EXPECT_EQ(next.checkpoint(), after);
  EXPECT_EQ(next.snapshot().model().uni.at("hello"), 1);
}

// Every kind of record a writer can find, and what it leaves behind.
TEST(WriterTransaction, SettlesTheRecordItFinds) {
  // Hashes of fixed texts stand for a model image that differs from the file's and for a foreign
  // installation.
  const Bytes32 other_image = sha256(std::string_view("another model"));
  const Bytes32 stranger = sha256(std::string_view("another installation"));
  struct Case {
    const char* name;
    // Gives the bytes to put in the record file; an empty result means the record is removed.
    std::function<std::optional<std::string>(const Binding& clean, const std::string& other_writer)> record;
    bool continues;        // the recorded writer continues (the one before a pending write)
    bool continues_other;  // the announced writer continues
  };
  // Keeps the installation and scope of the real record, so these cases differ from it in the
  // phase alone.
  const auto with_phase = [](const Binding& clean, Binding::Phase phase) {
    Binding edited = clean;
    edited.phase = std::move(phase);
    return std::optional<std::string>(edited.encode());
  };
  // The hash of the file decides. In "pending, write happened" it equals the image after the
  // write, so the announced writer goes on; in "write never happened" it equals the image before,
  // so the earlier writer does. When neither image matches, or the record is not for this model
  // and installation, a new writer is minted.
  const Case cases[] = {
      {"none", [](const Binding&, const std::string&) { return std::optional<std::string>(); }, false, false},
      {"unreadable", [](const Binding&, const std::string&) { return std::optional<std::string>("{"); },
       false, false},
      {"foreign installation",
       [&](const Binding& clean, const std::string&) {
         Binding foreign = clean;
         foreign.installation = stranger;
         // The writer name is built for the foreign installation too. With the old name the record
         // would not parse, and the case would repeat the unreadable one.
         foreign.phase = Binding::Clean{{writer_identity(stranger, other_image), clean_image(clean)}};
         return std::optional<std::string>(foreign.encode());
       },
       false, false},
      {"other scope",
       [](const Binding& clean, const std::string&) {
         Binding moved = clean;
         moved.scope = sha256(std::string_view("elsewhere"));
         return std::optional<std::string>(moved.encode());
       },
       false, false},
      {"clean and current",
       [](const Binding& clean, const std::string&) { return std::optional(clean.encode()); }, true, false},
      {"clean and stale",
       [&](const Binding& clean, const std::string&) {
         return with_phase(clean, Binding::Clean{{clean_writer(clean), other_image}});
       },
       false, false},
      {"pending, write happened",
       [&](const Binding& clean, const std::string& other) {
         return with_phase(clean,
                           Binding::Pending{{clean_writer(clean), other_image}, {other, clean_image(clean)}});
       },
       false, true},
      {"pending, write never happened",
       [&](const Binding& clean, const std::string& other) {
         return with_phase(clean,
                           Binding::Pending{{clean_writer(clean), clean_image(clean)}, {other, other_image}});
       },
       true, false},
      {"pending, file changed by someone else",
       [&](const Binding& clean, const std::string& other) {
         return with_phase(clean, Binding::Pending{{clean_writer(clean), other_image}, {other, other_image}});
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnerFolder folder;
    const Checkpoint current = learn_through(folder, {"old"});
    const Binding clean = *folder.record();
    // Minted for the same installation, so that pending records naming it still parse.
    const std::string other_writer = *mint_writer(folder.installation(), folder.model());
    const std::optional<std::string> record = c.record(clean, other_writer);
    if (record) {
      std::ofstream(folder.record_path(), std::ios::binary | std::ios::trunc) << *record;
    } else {
      fs::remove(folder.record_path());
    }

    const WriterTransaction transaction = folder.begin(kLearning);
    const Checkpoint& settled = transaction.checkpoint();
    // Settling concerns the record; the model file keeps its bytes in each case.
    EXPECT_EQ(settled.image, current.image);
    if (c.continues) {
      EXPECT_EQ(settled.writer, current.writer);
      // A clean record is left as it was; a pending one comes back clean.
      if (std::holds_alternative<Binding::Clean>(Binding::parse(*record)->phase)) {
        EXPECT_EQ(read_text(folder.record_path()), *record);
      }
    } else if (c.continues_other) {
      EXPECT_EQ(settled.writer, other_writer);
    } else {
      // Neither known name may be used again, because the file is not known to descend from the
      // state that either of them recorded.
      EXPECT_NE(settled.writer, current.writer);
      EXPECT_NE(settled.writer, other_writer);
    }
    EXPECT_EQ(folder.record(), (Binding{Binding::Clean{settled}, folder.installation().id, clean.scope}));
  }
}

TEST(WriterTransaction, AChangeBehindTheLeaseIsRefusedNotOverwritten) {
  OwnerFolder folder;
  const Checkpoint current = learn_through(folder, {"old"});
  WriterTransaction transaction = folder.begin(kLearning);
  // Staged before the outside change, so a staged file exists that the refusal has to remove.
  PreparedCandidate candidate = staged(learned(transaction.snapshot(), {"new"}), kLearning);
  // Copied now because the candidate is moved into prepare below.
  const fs::path staging = *candidate.write->staging();

  replace_behind_the_lease(folder, {"theirs"});
  const std::string theirs = *folder.model_bytes();
  // Reading again under the lease compares the file with the checkpoint. The held lock binds those
  // who take it, and the replacement above did not.
  const auto read = transaction.read_snapshot();
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message(), "model changed outside its held writer lease");
  const auto prepared = std::move(transaction).prepare(std::move(candidate), kLearning);
  ASSERT_FALSE(prepared.ok());
  EXPECT_EQ(prepared.error().message(), "model changed outside its held writer lease");
  EXPECT_EQ(prepared.error().kind, model_storage::IoError::Kind::kInvalidData);

  EXPECT_FALSE(fs::exists(staging));
  EXPECT_EQ(*folder.model_bytes(), theirs);
  // The refusal came before the announcement, so the record is still the clean one of the old
  // file. It no longer matches the file, which is why the next begin mints a new writer.
  EXPECT_EQ(std::get<Binding::Clean>(folder.record()->phase).checkpoint, current);
  EXPECT_TRUE(lock_is_free(folder.lock_path()));
  // The copy from elsewhere gets a writer of its own.
  const WriterTransaction next = folder.begin(kLearning);
  EXPECT_NE(next.checkpoint().writer, current.writer);
  EXPECT_EQ(next.checkpoint().image, sha256(theirs));
  EXPECT_EQ(next.snapshot().model().uni.count("theirs"), 1u);
}

TEST(WriterTransaction, BeginRefusesIncognitoLearningAndLooseModels) {
  OwnerFolder folder;
  // The model given is incognito, and begin refuses it for automatic learning; the same model may
  // begin a reset.
  const auto incognito = WriterTransaction::begin(folder.installation(), folder.model(true), kLearning);
  ASSERT_FALSE(incognito.ok());
  EXPECT_EQ(incognito.error().message(), "incognito models cannot acquire automatic learning authority");
  EXPECT_TRUE(
      WriterTransaction::begin(folder.installation(), folder.model(true), WriterPurpose::kReset).ok());

  // A model without a path has no file to lock and no place for a record.
  const auto loose = UserModel::create("en", std::nullopt, std::nullopt, false, false);
  const auto refused = WriterTransaction::begin(folder.installation(), *loose, WriterPurpose::kRead);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "writer ownership requires a model attachment");

  // The handle is made before the unreadable version is written, so the error comes from begin
  // reading the file under its lock and not from creating the model.
  const UserModel handle = folder.model();
  std::ofstream(folder.model_path()) << "{\"v\": 9}";
  const auto broken = WriterTransaction::begin(folder.installation(), handle, WriterPurpose::kRead);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().message(), "unsupported model version");
  // A begin that fails after taking the lock must give it back, or the next writer would wait for
  // this process to end.
  EXPECT_TRUE(lock_is_free(folder.lock_path()));
}

// The checks of `prepare`, each on a model whose writer already has a
// signed row. A refusal removes the staged file, keeps the clean record and
// ends the lease.
TEST(WriterTransaction, PrepareRefusesWhatTheLeaseDoesNotAllow) {
  struct Case {
    const char* name;
    WriterPurpose begun;
    WriterPurpose prepared_as;
    // Builds the candidate while the lease is held, from its snapshot and writer, so that each
    // case breaks one rule of prepare.
    std::function<PreparedCandidate(const WriterTransaction&, const OwnerFolder&)> candidate;
    std::string message;
  };
  const auto learned_for = [](WriterPurpose purpose) {
    return [purpose](const WriterTransaction& t, const OwnerFolder&) {
      return staged(learned(t.snapshot(), {"x"}), purpose);
    };
  };
  // Learns a word, lets `edit` change the copy with the lease's writer name at hand, and stages
  // the result for the same purpose.
  const auto with_rows = [](WriterPurpose purpose, std::function<void(UserModel&, const std::string&)> edit) {
    return [purpose, edit](const WriterTransaction& t, const OwnerFolder&) {
      UserModel candidate = learned(t.snapshot(), {"x"});
      edit(candidate, t.checkpoint().writer);
      return staged(candidate, purpose);
    };
  };
  // The first case names the read purpose at both begin and prepare and is still refused: matching
  // purposes are not enough for a lease that was taken to read.
  const Case cases[] = {
      {"read purpose", WriterPurpose::kRead, WriterPurpose::kRead, learned_for(kLearning),
       "model publication differs from its acquired transaction purpose"},
      {"other purpose", kLearning, WriterPurpose::kExplicitFeedback,
       learned_for(WriterPurpose::kExplicitFeedback),
       "model publication differs from its acquired transaction purpose"},
      {"memory only", kLearning, kLearning,
       [](const WriterTransaction& t, const OwnerFolder&) {
         // There is no staged write in this candidate, so nothing could be renamed over the model
         // file.
         return PreparedCandidate{std::nullopt, learned(t.snapshot(), {"x"}), ""};
       },
       "memory-only preparation cannot acquire a writer permit"},
      {"another file", kLearning, kLearning,
       [](const WriterTransaction&, const OwnerFolder& folder) {
         const auto other = UserModel::create("en", folder.dir() / "other.json", std::nullopt, false, false);
         return staged(learned(*other, {"x"}), kLearning);
       },
       "prepared model destination differs from writer lease"},
      {"policy changed", WriterPurpose::kExplicitFeedback, WriterPurpose::kExplicitFeedback,
       with_rows(WriterPurpose::kExplicitFeedback,
                 [](UserModel& m, const std::string&) { m.set_incognito(true); }),
       "prepared model changed its attachment policy"},
      {"own row advanced twice", kLearning, kLearning,
       with_rows(kLearning,
                 [](UserModel& m, const std::string& w) {
                   // The row stands at revision 1, so two steps bring it to 3 where at most 2 is
                   // allowed.
                   advance_row(m, w, 1);
                   advance_row(m, w, 2);
                 }),
       "local actor must retain its row or advance exactly once"},
      {"another writer's row", kLearning, kLearning,
       with_rows(kLearning, [](UserModel& m, const std::string&) { advance_row(m, "someone else", 1); }),
       "local update changed a read-only actor"},
      {"feedback changed a row", WriterPurpose::kExplicitFeedback, WriterPurpose::kExplicitFeedback,
       with_rows(WriterPurpose::kExplicitFeedback,
                 [](UserModel& m, const std::string& w) { advance_row(m, w, 3); }),
       "explicit feedback must preserve every signed actor row"},
      {"reset kept rows", WriterPurpose::kReset, WriterPurpose::kReset,
       with_rows(WriterPurpose::kReset, [](UserModel&, const std::string&) {}),
       "reset must clear signed actor state"},
      {"import forks a row", WriterPurpose::kImport, WriterPurpose::kImport,
       [](const WriterTransaction& t, const OwnerFolder&) {
         // Starts from an empty model, so the row made here is at revision 1 with weight -1, while
         // the lease's own row at revision 1 has 0.5 for the same word. One writer and revision
         // with two contents is a fork.
         UserModel forked = t.snapshot().empty_disk_model().value();
         advance_row(forked, t.checkpoint().writer, -1);
         return staged(forked, WriterPurpose::kImport);
       },
       "signed writer fork at {writer} revision 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnerFolder folder;
    // Leaves a row of this writer at revision 1 in the file, which the cases about kept, changed
    // or forked rows need.
    const Checkpoint current = learn_through(folder, {"w"}, true);
    WriterTransaction transaction = folder.begin(c.begun);
    PreparedCandidate candidate = c.candidate(transaction, folder);
    const auto prepared = std::move(transaction).prepare(std::move(candidate), c.prepared_as);
    ASSERT_FALSE(prepared.ok());
    std::string message = c.message;
    // The writer's name is drawn anew for each folder, so it can be filled in only now; the
    // placeholder is 8 characters long.
    if (const auto at = message.find("{writer}"); at != std::string::npos)
      message.replace(at, 8, current.writer);
    EXPECT_EQ(prepared.error().message(), message);
    EXPECT_FALSE(has_staged_files(folder));
    // Each refusal comes before the pending record is written, so the clean record still names the
    // old checkpoint.
    EXPECT_EQ(std::get<Binding::Clean>(folder.record()->phase).checkpoint, current);
    EXPECT_TRUE(lock_is_free(folder.lock_path()));
  }
}

// Learning and feedback keep the lease's writer; a reset, and an import that
// brings this writer's row at another state, start a new one.
TEST(WriterTransaction, ThePurposeDecidesTheWriterOfTheNewState) {
  struct Case {
    const char* name;
    WriterPurpose purpose;
    std::function<UserModel(const WriterTransaction&)> candidate;
    bool same_writer;
  };
  // The first and fourth cases both move this writer's row from revision 1 to 2. As learning that
  // is the writer's own next step; in an import the row comes from elsewhere, so the lease must
  // not go on under a name whose row has another state.
  const Case cases[] = {
      {"learning advances the row", kLearning,
       [](const WriterTransaction& t) {
         UserModel m = learned(t.snapshot(), {"x"});
         advance_row(m, t.checkpoint().writer, 2);
         return m;
       },
       true},
      {"feedback", WriterPurpose::kExplicitFeedback,
       [](const WriterTransaction& t) { return t.snapshot().rejection_candidate("w").value(); }, true},
      {"import keeping the rows", WriterPurpose::kImport,
       [](const WriterTransaction& t) { return learned(t.snapshot(), {"x"}); }, true},
      {"import of the row at another revision", WriterPurpose::kImport,
       [](const WriterTransaction& t) {
         UserModel m = t.snapshot();
         advance_row(m, t.checkpoint().writer, 7);
         return m;
       },
       false},
      {"reset", WriterPurpose::kReset,
       [](const WriterTransaction& t) { return t.snapshot().reset_candidate().value(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnerFolder folder;
    const Checkpoint current = learn_through(folder, {"w"}, true);
    WriterTransaction transaction = folder.begin(c.purpose);
    const UserModel candidate = c.candidate(transaction);
    auto prepared = std::move(transaction).prepare(staged(candidate, c.purpose), c.purpose);
    ASSERT_TRUE(prepared.ok()) << prepared.error().message();
    EXPECT_EQ(prepared->after.writer == current.writer, c.same_writer);
    // The announcement already carries the chosen writer, so a begin after a crash would settle on
    // the same name.
    EXPECT_EQ(std::get<Binding::Pending>(folder.record()->phase).after, prepared->after);

    // Given up before the commit: the old clean record and nothing staged.
    EXPECT_TRUE(std::move(*prepared).abort().ok());
    // Aborting brings back the old writer even where a new one was announced.
    EXPECT_EQ(std::get<Binding::Clean>(folder.record()->phase).checkpoint, current);
    EXPECT_EQ(folder.names(), folder.settled_names());
    EXPECT_TRUE(lock_is_free(folder.lock_path()));
  }
}

TEST(WriterTransaction, ResetBeginRemovesThisModelsLeftoversOnly) {
  OwnerFolder folder;
  learn_through(folder, {"old"});
  // The prefix depends on the model's path, which lets staged files of two models in one folder be
  // told apart.
  const std::string prefix = *model_storage::staging_prefix(folder.model_path());
  const std::string other_prefix = *model_storage::staging_prefix(folder.dir() / "mn_user.json");
  // Two leftovers carry a staging prefix, one of them for the other model; the other two have
  // names built from this model's file name.
  for (const std::string& name : {prefix + "77-3.tmp", std::string("en_user.tmp"),
                                  std::string("en_user.12.5.tmp"), other_prefix + "77-3.tmp"}) {
    std::ofstream(folder.dir() / name) << "leftover";
  }
  // As a temporary, this lease ends at once, so the reset below can take the lock.
  folder.begin(kLearning);
  EXPECT_TRUE(fs::exists(folder.dir() / "en_user.tmp"));  // only a reset cleans up
  folder.begin(WriterPurpose::kReset);
  auto expected = folder.settled_names();
  // The staged file of the other model may belong to a write in progress under that model's own
  // lock, so this reset leaves it alone.
  expected.insert(other_prefix + "77-3.tmp");
  EXPECT_EQ(folder.names(), expected);
}

// A writer stamp whose image still holds gives the caller's own model back;
// a read-only stamp or an outside change makes the lease decode the file.
TEST(WriterTransaction, BeginReusingSkipsDecodingOnlyWhileTheStampHolds) {
  OwnerFolder folder;
  learn_through(folder, {"old"});
  UserModel mine = folder.model();
  CleanDiskStamp stamp;
  {
    // The block ends the lease before begin_with takes the lock again in the same thread, which
    // would otherwise wait for itself.
    const WriterTransaction transaction = folder.begin(WriterPurpose::kRead);
    stamp = *transaction.clean_stamp();
    // Now `mine` shares its published model with the snapshot that the stamp was taken for, which
    // is the model a reusing begin may hand back.
    mine = transaction.snapshot();
  }
  const auto begin_with = [&](const std::optional<CleanDiskStamp>& given) {
    auto transaction =
        WriterTransaction::begin_reusing(folder.installation(), mine, WriterPurpose::kRead, given);
    EXPECT_TRUE(transaction.ok());
    return std::move(transaction).value().snapshot();
  };
  // Copies of a UserModel share one published model, so equal addresses show that the file was not
  // decoded, and different ones that it was.
  EXPECT_EQ(&begin_with(stamp).model(), &mine.model());
  EXPECT_NE(&begin_with(stat_read_only_stamp(folder.model_path())).model(), &mine.model());

  replace_behind_the_lease(folder, {"theirs"});
  // The stamp no longer fits the file, so the model passed in must not be trusted; the outside
  // word can come only from reading the file.
  const UserModel reread = begin_with(stamp);
  EXPECT_NE(&reread.model(), &mine.model());
  EXPECT_EQ(reread.model().uni.count("theirs"), 1u);
}

TEST(WriterTransaction, TryVerifyUnchangedHoldsTheLockOnlyForAnUnchangedFile) {
  OwnerFolder folder;
  const Checkpoint current = learn_through(folder, {"old"});
  const CleanDiskStamp stamp = *folder.begin(WriterPurpose::kRead).clean_stamp();
  const UserModel model = folder.model();
  {
    auto held = WriterTransaction::try_verify_unchanged(model, stamp, current.writer);
    // The answer has two levels: an error when the check itself fails, and an empty value when
    // something differs. A value holds the lock, so the file stays fixed for other writers while
    // it lives.
    ASSERT_TRUE(held.ok() && held->has_value());
    EXPECT_FALSE(lock_is_free(folder.lock_path()));
  }
  EXPECT_TRUE(lock_is_free(folder.lock_path()));
  // The file is unchanged here, but the stamp's checkpoint belongs to another writer than the one
  // asked for.
  EXPECT_FALSE(*WriterTransaction::try_verify_unchanged(model, stamp, "another writer"));
  // A read-only stamp describes the same file but names no writer, so it cannot confirm one.
  EXPECT_FALSE(*WriterTransaction::try_verify_unchanged(model, *stat_read_only_stamp(folder.model_path()),
                                                        current.writer));
  replace_behind_the_lease(folder, {"theirs"});
  EXPECT_FALSE(*WriterTransaction::try_verify_unchanged(model, stamp, current.writer));
  // An empty answer must not keep the lock.
  EXPECT_TRUE(lock_is_free(folder.lock_path()));
}

TEST(WriterTransaction, AFailedCommitLeavesTheFileAndAbortRestoresTheRecord) {
  OwnerFolder folder;
  WriterTransaction transaction = folder.begin(kLearning);
  const Checkpoint before = transaction.checkpoint();
  const UserModel candidate = learned(transaction.snapshot(), {"hello"});
  auto prepared = std::move(transaction).prepare(staged(candidate, kLearning), kLearning);
  ASSERT_TRUE(prepared.ok());
  UserModel slot = folder.model();
  // A regular file cannot be renamed over a directory, so the commit fails after the write was
  // announced. The slot is loaded before this, while the path is still free.
  fs::create_directories(folder.model_path() / "inside");  // nothing can be renamed over it

  const user_model::PublishedModel* old_model = &slot.model();
  auto committed = std::move(*prepared).commit_into(slot);
  auto* rejected = std::get_if<RejectedOwnedUserModel>(&committed);
  ASSERT_NE(rejected, nullptr);
  // The slot is replaced only on success, so memory and disk do not drift apart when the rename
  // fails.
  EXPECT_EQ(&slot.model(), old_model);
  EXPECT_FALSE(has_staged_files(folder));
  // A failed commit leaves the announcement standing; the rejected object still holds the lease,
  // and its abort puts the clean record back.
  EXPECT_TRUE(std::holds_alternative<Binding::Pending>(folder.record()->phase));

  // Restores what the earlier checkpoint describes, a path without a file, before the abort.
  fs::remove_all(folder.model_path());
  const std::string commit_error = rejected->error.message();
  const auto aborted = std::move(*rejected).abort();
  // The abort gives the commit's error back beside its own result, so the caller still learns why
  // the write failed.
  EXPECT_EQ(aborted.error.message(), commit_error);
  EXPECT_TRUE(aborted.abort.ok());
  EXPECT_EQ(std::get<Binding::Clean>(folder.record()->phase).checkpoint, before);
  EXPECT_TRUE(lock_is_free(folder.lock_path()));
}

// A shell holding the ownership lock with flock(1) keeps `begin` waiting
// until it lets go.
TEST(WriterTransaction, BeginWaitsForALockHeldByAnotherProcess) {
  OwnerFolder folder;
  int to_shell[2];
  int from_shell[2];
  ASSERT_EQ(::pipe(to_shell), 0);
  ASSERT_EQ(::pipe(from_shell), 0);
  const pid_t shell = ::fork();
  ASSERT_GE(shell, 0);
  // The child becomes flock(1), which creates the lock file if needed, with its input and output
  // on the two pipes. It says "locked" once it has the lock and keeps it while `read` waits for
  // input.
  if (shell == 0) {
    ::dup2(to_shell[0], 0);
    ::dup2(from_shell[1], 1);
    ::close(to_shell[1]);
    ::close(from_shell[0]);
    ::execlp("flock", "flock", folder.lock_path().c_str(), "-c", "echo locked; read line || true", nullptr);
    ::_exit(127);
  }
  ::close(to_shell[0]);
  ::close(from_shell[1]);
  // Six characters and a closing zero, which the string comparison needs.
  char said[7] = {};
  // Waits for the shell's message, so the writer thread starts when the lock is surely taken. If
  // the command could not run, the read would give end of file and fail here.
  ASSERT_EQ(::read(from_shell[0], said, 6), 6);
  ASSERT_STREQ(said, "locked");

  std::atomic<bool> begun = false;
  std::thread writer([&] {
    const auto transaction = WriterTransaction::begin(folder.installation(), folder.model(), kLearning);
    begun = transaction.ok();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  // A thread that has not started yet also leaves this false, so a slow start cannot fail the
  // check.
  EXPECT_FALSE(begun);
  // No record may be written before the lock is held, since the holder could be changing it.
  EXPECT_FALSE(fs::exists(folder.record_path()));
  ::close(to_shell[1]);  // the shell reads end of input and exits, releasing the lock
  writer.join();
  EXPECT_TRUE(begun);
  int status = 0;
  ::waitpid(shell, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(from_shell[0]);
}

// Two processes learning into one file take turns: every increment of both
// survives, and the record describes the final file.
TEST(WriterTransaction, TwoWritingProcessesNeverLoseEachOthersWrites) {
  OwnerFolder folder;
  // Leaves a settled file and record, so both children start from the same state.
  learn_through(folder, {"start"});
  constexpr int kRounds = 20;
  std::vector<pid_t> writers;
  for (int process = 0; process < 2; ++process) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child does not return from this call, so it neither forks again nor runs the rest of
      // the test; its failed expectations become exit status 1.
      testing::run_as_child([&] {
        for (int round = 0; round < kRounds; ++round) learn_through(folder, {"tick"});
      });
    }
    writers.push_back(child);
  }
  for (const pid_t child : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const WriterTransaction last = folder.begin(WriterPurpose::kRead);
  // Each of the two processes adds 20, which makes 40. Had one started from a snapshot older than
  // the other's last write, that increment would be missing.
  EXPECT_EQ(last.snapshot().model().uni.at("tick"), 2 * kRounds);
  // Also shows that the last record was settled for the bytes now in the file, and not for those
  // of an earlier turn.
  EXPECT_EQ(last.checkpoint().image, image_of(folder.model_bytes()));
  EXPECT_EQ(folder.names(), folder.settled_names());
}

}  // namespace
}  // namespace ime::writer_ownership
