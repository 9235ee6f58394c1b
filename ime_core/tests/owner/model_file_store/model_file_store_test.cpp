// The model file store through the C interface, with a staged write made to
// fail at each of its steps: an import either fails and leaves the model
// file as it was, or replaces it and says what it could not confirm.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "data/model_storage/write_fault.h"
#include "ime_core.h"
#include "temp_dir.h"
#include "user/user_model/user_model.h"

namespace ime {
namespace {

namespace fs = std::filesystem;
using model_storage::WriteStep;
using testing::read_text;

std::string last_error() {
  const char* message = ime_last_error();
  return message != nullptr ? message : "";
}

// A fail_at of 0 never matches, because the count is raised before it is compared and so starts at
// 1.
int fail_at = 0;
int steps_seen = 0;
// With fail_at at 3, calls one and two return 0, the third returns EIO and later calls return 0
// again, so the code under test can still clean up after the one fault.
int fail_one_step(WriteStep) { return ++steps_seen == fail_at ? EIO : 0; }

class ModelFileStore : public ::testing::Test {
 protected:
  ModelFileStore()
      : store_(
            ime_model_file_store_new("zh", model().c_str(), (dir_ / "installation").c_str(), nullptr, 0, 0)) {
    EXPECT_NE(store_, nullptr) << last_error();
  }
  // The hook is a global, so it is cleared here as well, to keep a fault from reaching the next
  // test. This body runs before the members are destroyed, so the store is freed while its folder
  // still exists.
  ~ModelFileStore() override {
    model_storage::write_fault_hook = nullptr;
    ime_model_file_store_free(store_);
  }

  fs::path model() const { return dir_ / "zh_user.json"; }

  // Must stay declared before store_, whose initializer builds its paths from this folder.
  testing::TempDir dir_;
  ImeModelFileStore* store_;
};

// A snapshot of a Chinese model that learned 中国.
std::string learned_snapshot() {
  auto model = user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, false);
  EXPECT_TRUE(model.ok());
  model->learn({"中国"}, 1.0);
  return model->snapshot_json();
}

// Defined before kSnapshot, which points into this string's buffer; constants in one file are
// initialized in order of definition.
const std::string kSnapshotText = learned_snapshot();
const char* const kSnapshot = kSnapshotText.c_str();

TEST_F(ModelFileStore, AnImportFailedAtAnyStepLeavesTheFileAsItWas) {
  ASSERT_EQ(ime_model_file_store_reset(store_), 0) << last_error();
  const std::string before = read_text(model());
  int failures = 0;
  int unflushed = 0;
  int unrecorded = 0;
  // The loop has no bound of its own. If an import takes N steps, rounds 1 to N each break one of
  // them, and round N + 1 sees fewer steps than fail_at, must succeed and ends the loop.
  for (fail_at = 1;; ++fail_at) {
    SCOPED_TRACE("failing step " + std::to_string(fail_at));
    // Each round starts from a reset model without the learned word, so finding 中国 later can only
    // come from this round's import.
    ASSERT_EQ(ime_model_file_store_reset(store_), 0) << last_error();
    const std::string reset = read_text(model());
    steps_seen = 0;
    model_storage::write_fault_hook = fail_one_step;
    const int32_t code = ime_model_file_store_import(store_, kSnapshot, 0);
    // Cleared before anything else touches the store, so the snapshot further down runs without
    // faults.
    model_storage::write_fault_hook = nullptr;
    if (steps_seen < fail_at) {
      EXPECT_EQ(code, 0);
      break;
    }
    if (code == -1) {
      ++failures;
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(last_error().rfind("model file store import: ", 0), 0u) << last_error();
      EXPECT_EQ(read_text(model()), reset);
    } else {
      // In place, but its directory flush or its clean ownership record failed.
      EXPECT_EQ(code, 3);
      const std::string warning = last_error();
      if (warning.rfind("model file store committed; durability unconfirmed: ", 0) == 0)
        ++unflushed;
      else if (warning.rfind("model file store committed; ownership recovery required: ", 0) == 0)
        ++unrecorded;
      else
        ADD_FAILURE() << warning;
      EXPECT_NE(read_text(model()).find("中国"), std::string::npos);
    }
    // The next transaction settles whatever the failure left.
    char* text = nullptr;
    EXPECT_EQ(ime_model_file_store_snapshot(store_, &text), 0) << last_error();
    ime_free_string(text);
  }
  // Each of the three outcomes must have turned up at least once; otherwise a hook that was never
  // called would end the loop in round one and pass.
  EXPECT_GT(failures, 0);
  EXPECT_GT(unflushed, 0);
  EXPECT_GT(unrecorded, 0);
  EXPECT_FALSE(before.empty());
}

TEST_F(ModelFileStore, ASnapshotThatDoesNotDecodeChangesNothing) {
  ASSERT_EQ(ime_model_file_store_import(store_, kSnapshot, 0), 0) << last_error();
  const std::string before = read_text(model());
  // The first text is not JSON at all. The second is well-formed but names another language than
  // the zh this store was opened with.
  for (const char* refused : {"{not json", R"({"v": 1, "lang": "mn_cyrl", "n": 1, "uni": {"сар": 1}})"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(ime_model_file_store_import(store_, refused, 1), -1);
    EXPECT_EQ(last_error().rfind("model file store import: ", 0), 0u) << last_error();
    char* out = nullptr;
    EXPECT_EQ(ime_model_file_store_import_if_missing(store_, refused, &out), -1);
    EXPECT_EQ(last_error().rfind("model file store conditional import: ", 0), 0u) << last_error();
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(read_text(model()), before);
  }
}

TEST(ModelFileStoreArguments, RequiredStringsAreCheckedInOrder) {
  testing::TempDir dir;
  const std::string installation = (dir / "installation").string();
  const std::string model = (dir / "zh_user.json").string();
  struct Case {
    const char* lang;
    const char* model;
    const char* installation;
    const char* message;
  };
  // Most rows hold a second fault further along, so the message shows which check comes first. Row
  // three has an empty model and a null installation, and the empty model is the one reported. In
  // row two, 0xC3 announces a two-byte character but 0x28 cannot continue one. The last row passes
  // an existing directory as the installation.
  const Case cases[] = {
      {nullptr, "", "", "model file store open: null UTF-8 string"},
      {"\xC3\x28", nullptr, "", "model file store open: invalid UTF-8 string"},
      {"zh", "", nullptr, "model file store open: empty required string"},
      {"zh", model.c_str(), nullptr, "model file store open: null UTF-8 string"},
      {"zh", model.c_str(), dir.path().c_str(),
       "model file store open: writer destination is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ime_model_file_store_new(c.lang, c.model, c.installation, nullptr, 0, 0), nullptr);
    EXPECT_EQ(last_error(), c.message);
  }
  ImeModelFileStore* store =
      ime_model_file_store_new("zh", model.c_str(), installation.c_str(), nullptr, 0, 0);
  ASSERT_NE(store, nullptr) << last_error();
  // The slot already holds a pointer. The snapshot itself is valid, so the slot is the only reason
  // left for the call to fail.
  char placeholder = 0;
  char* used = &placeholder;
  EXPECT_EQ(ime_model_file_store_import_if_missing(store, kSnapshot, &used), -1);
  EXPECT_EQ(last_error(), "model file store conditional import: output must point to an empty string slot");
  ime_model_file_store_free(store);
}

}  // namespace
}  // namespace ime
