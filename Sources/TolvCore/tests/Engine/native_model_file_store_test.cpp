/*
 * Exercises the user model store on real files in a scratch folder, then its reading of status
 * codes against a table of fake engine functions. The fixture supplies the paths and a helper that
 * opens the store with the engine's own functions unless a test hands it another table. The status
 * tests hand it the fake table, whose replies they steer through two static fields set before each
 * call. Results hold either a value or an error, and a snapshot's value is itself optional, so
 * reaching its text takes two dereferences.
 */
#include "TolvCore/Engine/native_model_file_store.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/Files/backup_exclusion.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using Failure = NativeModelFileStore::Failure;

// A Chinese model that learned 中国 once.
constexpr const char* kLearned = R"({"v":1,"lang":"zh","n":1,"uni":{"中国":1},"bi":{}})";

class NativeModelFileStoreTest : public ::testing::Test {
 protected:
  // The tests need this path not to exist yet: one asserts that a refused open leaves it absent,
  // and those that put a file in it first create the folder themselves.
  NativeModelFileStoreTest() : folder_(testing::scratchFolder("model-file-store")) {}
  // remove_all on a path that does not exist removes nothing and is no error, so tests that made
  // no files end cleanly too.
  ~NativeModelFileStoreTest() override { fs::remove_all(folder_); }

  fs::path userFolder() const { return folder_ / "TolvType" / "user"; }
  fs::path modelFile() const { return userFolder() / "zh_user.json"; }

  // ASSERT macros return without a value, so they cannot be used in a function that returns a
  // store. A failed open is recorded with ADD_FAILURE and answered with null, which is why callers
  // assert on the pointer before using it.
  std::shared_ptr<NativeModelFileStore> open(const ModelFileStoreFunctions& functions = ModelFileStoreFunctions::engine()) {
    auto store = NativeModelFileStore::open("zh", modelFile(), userFolder(), std::nullopt, false, false, functions);
    if (!store.ok()) {
      ADD_FAILURE() << "the store did not open";
      return nullptr;
    }
    return *store;
  }

  fs::path folder_;
};

TEST_F(NativeModelFileStoreTest, OpeningMakesTheUserFolderAndTheInstallationStateBesideIt) {
  // Without this check, a folder left from elsewhere would let the directory check below pass even
  // if open made nothing.
  ASSERT_FALSE(fs::exists(userFolder()));
  const auto store = open();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(fs::is_directory(userFolder()));
  const fs::path localState = folder_ / "TolvType" / "local-state";
  EXPECT_TRUE(fs::is_directory(localState));
  EXPECT_TRUE(platform::isExcludedFromBackups(localState));
  EXPECT_FALSE(platform::isExcludedFromBackups(userFolder())) << "the user model is backed up";

  // Appending an empty path adds a separator, giving ".../TolvType/user/". A plain parent_path of
  // that is ".../TolvType/user", which would put the identifier inside the backed-up user folder
  // instead of beside it.
  const auto anchor = NativeModelFileStore::installationAnchor(userFolder() / "");
  ASSERT_TRUE(anchor.ok());
  EXPECT_EQ(*anchor, localState / "installation-id") << "a trailing separator names the same folder";
}

TEST_F(NativeModelFileStoreTest, SnapshotsAndImportsTheStoredModel) {
  const auto store = open();
  ASSERT_NE(store, nullptr);
  const auto nothing = store->snapshot();
  ASSERT_TRUE(nothing.ok()) << nothing.error().detail;
  // The outer result is ok and the inner optional is empty: having no model is an answer, not an
  // error.
  EXPECT_FALSE(*nothing) << "no model stored yet";

  const auto imported = store->importSnapshot(kLearned, false);
  ASSERT_TRUE(imported.ok()) << imported.error().detail;
  EXPECT_EQ(*imported, ModelCommitDurability::durable);
  const auto stored = store->snapshot();
  ASSERT_TRUE(stored.ok() && *stored);
  EXPECT_NE((*stored)->find("中国"), std::string::npos);

  // A second store of the same files sees the same model.
  const auto other = open();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(*other->snapshot(), *stored);

  const auto reset = store->reset();
  ASSERT_TRUE(reset.ok()) << reset.error().detail;
  EXPECT_EQ(*reset, ModelCommitDurability::durable);
  // After a reset the snapshot still holds a text, which the dereference relies on; only the
  // learned word is gone from it.
  EXPECT_EQ((*store->snapshot())->find("中国"), std::string::npos);
}

TEST_F(NativeModelFileStoreTest, ADamagedImportChangesNothingAndSaysWhy) {
  const auto store = open();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->importSnapshot(kLearned, false).ok());
  const auto before = store->snapshot();
  ASSERT_TRUE(before.ok() && *before);
  // The raw bytes are kept as well as the snapshot, so a refused import that rewrote the file in
  // another form would be noticed even if the snapshot read the same.
  const std::string bytesBefore = testing::readFile(modelFile());

  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merged" : "replacing");
    // The text breaks off right after the key 中国, with no value and two braces still open, so it
    // cannot be parsed.
    const auto damaged = store->importSnapshot(R"({"v":1,"lang":"zh","n":1,"uni":{"中国")", merge);
    ASSERT_FALSE(damaged.ok());
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the prefix.
    EXPECT_EQ(damaged.error().detail.rfind("model file store import: ", 0), 0u) << damaged.error().detail;
    // This text is complete JSON; what makes it unfit is its language, mn_cyrl, in a store opened
    // for zh.
    const auto otherLanguage = store->importSnapshot(R"({"v":1,"lang":"mn_cyrl","n":1,"uni":{"сар":1}})", merge);
    ASSERT_FALSE(otherLanguage.ok());
  }
  // The length must be given: {"v":1} is 7 characters, the NUL is the 8th and x the 9th. Built
  // from the bare literal, the string would stop at the NUL and the import would see only the
  // first 7.
  const auto withNul = store->importSnapshot(std::string("{\"v\":1}\0x", 9), true);
  ASSERT_FALSE(withNul.ok());
  EXPECT_EQ(withNul.error(), Failure{"用户模型参数包含空字符"});

  EXPECT_EQ(*store->snapshot(), *before);
  EXPECT_EQ(testing::readFile(modelFile()), bytesBefore);
}

// A result that is ok but empty means a model was already there and was kept; a filled one carries
// the stored text and how durably it was committed.
TEST_F(NativeModelFileStoreTest, ImportIfMissingNeverReplacesAStoredModel) {
  const auto store = open();
  ASSERT_NE(store, nullptr);
  const auto first = store->importIfMissing(kLearned);
  ASSERT_TRUE(first.ok()) << first.error().detail;
  ASSERT_TRUE(*first);
  EXPECT_EQ((*first)->durability, ModelCommitDurability::durable);
  EXPECT_NE((*first)->snapshot.find("中国"), std::string::npos);
  EXPECT_EQ(**store->snapshot(), (*first)->snapshot);

  const std::string bytesBefore = testing::readFile(modelFile());
  // This model is well formed and in the right language, so only the model already stored can be
  // the reason that it is not taken.
  const auto second = store->importIfMissing(R"({"v":1,"lang":"zh","n":1,"uni":{"人":1},"bi":{}})");
  ASSERT_TRUE(second.ok()) << second.error().detail;
  EXPECT_FALSE(*second);
  EXPECT_EQ(testing::readFile(modelFile()), bytesBefore);
}

TEST_F(NativeModelFileStoreTest, ANulInAnArgumentIsRefusedBeforeAnythingIsMade) {
  // Three characters with the NUL in the middle. Read as a C string it would be just "z", a
  // different but plausible code or path.
  const std::string nul("z\0h", 3);
  struct Case {
    const char* name;
    std::string code;
    fs::path model;
    std::optional<fs::path> blockList;
  };
  const Case cases[] = {
      {"language code", nul, modelFile(), std::nullopt},
      {"model path", "zh", userFolder() / nul, std::nullopt},
      {"block list path", "zh", modelFile(), userFolder() / nul},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto store = NativeModelFileStore::open(c.code, c.model, userFolder(), c.blockList, false, false);
    ASSERT_FALSE(store.ok());
    // The error is a variant of Failure and the file system's error; get_if gives null for the
    // other alternative, so this also checks which kind came back.
    const auto* failure = std::get_if<Failure>(&store.error());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->detail, "用户模型参数包含空字符");
    // Every path passed in lies under folder_, so its absence shows that the arguments were
    // checked before any directory was made. It holds after each case, so no case can hide behind
    // an earlier one.
    EXPECT_FALSE(fs::exists(folder_));
  }
}

TEST_F(NativeModelFileStoreTest, TheBlockListFileKeepsBlockedWordsOutAndMustBeReadable) {
  // The list has to be on disk before the store is opened, so the folder cannot be left for open
  // to make.
  fs::create_directories(folder_);
  const fs::path blockList = folder_ / "zh_block.tsv";
  testing::writeFile(blockList, "中国\tblock_word\n");
  auto store = NativeModelFileStore::open("zh", modelFile(), userFolder(), blockList, false, false);
  ASSERT_TRUE(store.ok());
  // A blocked word does not make the import fail: of the two words, 人 is stored and 中国 is dropped.
  ASSERT_TRUE((*store)->importSnapshot(R"({"v":1,"lang":"zh","n":2,"uni":{"中国":1,"人":1},"bi":{}})", false).ok());
  const std::string stored = **(*store)->snapshot();
  EXPECT_NE(stored.find("人"), std::string::npos);
  EXPECT_EQ(stored.find("中国"), std::string::npos);

  // A list that is there but cannot be read would let blocked words in.
  const auto unreadable = NativeModelFileStore::open("zh", modelFile(), userFolder(), folder_, false, false);
  // The list passed here is folder_ itself, a directory: the path exists, but there is no file
  // text to read, and open fails rather than going on without a list.
  ASSERT_FALSE(unreadable.ok());
  ASSERT_TRUE(std::holds_alternative<Failure>(unreadable.error()));
  EXPECT_NE(std::get<Failure>(unreadable.error()).detail.find("cannot read block list"), std::string::npos);
}

TEST_F(NativeModelFileStoreTest, AFolderThatCannotBeMadeIsTheFileSystemsError) {
  fs::create_directories(folder_);
  // A regular file now has the name of the parent folder, so TolvType/user cannot be created
  // beneath it.
  testing::writeFile(folder_ / "TolvType", "a file where the folder belongs");
  const auto store = NativeModelFileStore::open("zh", modelFile(), userFolder(), std::nullopt, false, false);
  ASSERT_FALSE(store.ok());
  EXPECT_TRUE(std::holds_alternative<fs::filesystem_error>(store.error()));
}

// A stand-in store whose every operation answers with `status` and, when
// `text` is set, a copy of it in the output slot.
struct Answer {
  // Both fields are static because the lambdas below capture nothing. They keep their values from
  // one test to the next, so a test sets them before it calls an operation that reads them.
  static inline std::int32_t status = 0;
  static inline const char* text = nullptr;

  // A null text leaves the output slot null, which is how a reply of success without a text is
  // made.
  static char* slot() { return text != nullptr ? ime_mvf_to_unicode(text) : nullptr; }
  static ModelFileStoreFunctions functions() {
    return {
        [](const char*, const char*, const char*, const char*, std::uint32_t, std::uint32_t) {
          // The handle is only a heap int behind a cast. It must not be used as a real store; the
          // last lambda casts it back to int before deleting it, matching this new.
          return reinterpret_cast<ImeModelFileStore*>(new int(0));
        },
        [](const ImeModelFileStore*, char** out) {
          *out = slot();
          // The slot is filled whatever the status is, so a test can pair a status with a text
          // that contradicts it.
          return status;
        },
        [](const ImeModelFileStore*, const char*, std::uint32_t) { return status; },
        [](const ImeModelFileStore*) { return status; },
        [](const ImeModelFileStore*, const char*, char** out) {
          *out = slot();
          return status;
        },
        [](ImeModelFileStore* store) { delete reinterpret_cast<int*>(store); },
    };
  }
};

TEST_F(NativeModelFileStoreTest, StatusesMapToDurabilityOrTheirFailure) {
  // Declared before the store and so destroyed after it, which keeps the table alive for as long
  // as the store may call through it.
  const ModelFileStoreFunctions functions = Answer::functions();
  const auto store = open(functions);
  ASSERT_NE(store, nullptr);
  const Failure outside{"原生用户模型事务返回了无效结果"};
  struct Case {
    const char* name;
    std::int32_t status;
    const char* text;
    std::optional<ModelCommitDurability> commit;  // none: `outside`
    bool conditional;                             // importIfMissing gives a model
    bool snapshot;                                // snapshot gives the text
  };
  // Status 3 shows the split between operations: import, reset and importIfMissing take it as an
  // unconfirmed commit, but a snapshot commits nothing, so there it is an invalid result. In the
  // last row import and reset succeed because they have no text to return, while the other two
  // fail for want of one.
  const Case cases[] = {
      {"durable", 0, "{}", ModelCommitDurability::durable, true, true},
      {"committed, durability unconfirmed", 3, "{}", ModelCommitDurability::unconfirmed, true, false},
      {"an unknown status", 7, "{}", std::nullopt, false, false},
      {"success without a text", 0, nullptr, ModelCommitDurability::durable, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer::status = c.status;
    Answer::text = c.text;
    const auto imported = store->importSnapshot("{}", false);
    const auto reset = store->reset();
    if (c.commit) {
      EXPECT_EQ(*imported, *c.commit);
      EXPECT_EQ(*reset, *c.commit);
    } else {
      EXPECT_EQ(imported.error(), outside);
      EXPECT_EQ(reset.error(), outside);
    }
    const auto conditional = store->importIfMissing("{}");
    if (c.conditional) {
      // Rows with conditional set also have a commit and a text, so both can be read here.
      EXPECT_EQ(**conditional, (NativeModelFileStore::ConditionalImport{c.text, *c.commit}));
    } else {
      EXPECT_EQ(conditional.error(), outside);
    }
    const auto snapshot = store->snapshot();
    if (c.snapshot) {
      EXPECT_EQ(**snapshot, c.text);
    } else {
      EXPECT_EQ(snapshot.error(), outside);
    }
  }

  // Status 1 from a snapshot means no model, and status 2 from importIfMissing means the stored
  // one was kept. Each is valid only with an empty slot, so the same status gives an error with
  // "{}" and an empty optional without it.
  Answer::status = 1;
  Answer::text = "{}";
  EXPECT_EQ(store->snapshot().error(), outside) << "no model, yet a text";
  Answer::status = 2;
  EXPECT_EQ(store->importIfMissing("{}").error(), outside) << "a model kept, yet a text";
  Answer::text = nullptr;
  EXPECT_FALSE(*store->importIfMissing("{}"));
  Answer::status = 1;
  EXPECT_FALSE(*store->snapshot());
}

TEST_F(NativeModelFileStoreTest, AFailureWithoutAMessageSaysNothingWasCommitted) {
  const ModelFileStoreFunctions functions = Answer::functions();
  const auto store = open(functions);
  ASSERT_NE(store, nullptr);
  // The fake functions leave the engine's last message alone, so with a negative status the store
  // has to supply its own text.
  Answer::status = -1;
  Answer::text = nullptr;
  // A thread of its own has no engine message yet.
  std::thread([&] { EXPECT_EQ(store->reset().error(), Failure{"用户模型事务未提交"}); }).join();
}

TEST(UserModelRestoreOutcome, RestoredOutcomesAreEqualWhenTheirDurabilitiesAre) {
  const auto unknown = UserModelRestoreOutcome::restoredWith(std::nullopt);
  const auto durable = UserModelRestoreOutcome::restoredWith(ModelCommitDurability::durable);
  EXPECT_EQ(unknown, UserModelRestoreOutcome::restoredWith(std::nullopt));
  EXPECT_NE(unknown, durable);
  // Neither side has a durability here, so the restored flag must take part in the comparison to
  // tell them apart.
  EXPECT_NE(unknown, UserModelRestoreOutcome::notRestored());
  EXPECT_NE(durable, UserModelRestoreOutcome::restoredWith(ModelCommitDurability::unconfirmed));
  for (const auto& outcome :
       {unknown, durable, UserModelRestoreOutcome::restoredWith(ModelCommitDurability::unconfirmed)}) {
    EXPECT_TRUE(outcome.restored);
  }
  EXPECT_FALSE(UserModelRestoreOutcome::notRestored().restored);
  EXPECT_FALSE(UserModelRestoreOutcome::notRestored().durability);
}

}  // namespace
}  // namespace tolv::core
