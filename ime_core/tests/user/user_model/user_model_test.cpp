/*
 * Covers the in-memory behaviour of a user model, and how create() treats its model file and block
 * list. Counts go in through a local learn() that keeps word, display form and mass in step, and
 * scores and prefix lists are read back from them. Further tests look at copies, which share one
 * model until they are changed, and at the caches that such changes have to empty. Tests that need
 * files use a fixture with a directory of its own.
 */
#include "user/user_model/user_model.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ime::user_model {
namespace {

namespace fs = std::filesystem;

// Without an attachment nothing is read from or written to a model file.
UserModel empty_model(bool fold_case = false, const std::optional<fs::path>& block_list = std::nullopt) {
  auto model = UserModel::create("en", std::nullopt, block_list, false, fold_case);
  EXPECT_TRUE(model.ok());
  return std::move(model).value();
}

// Files the count under the model's key for the text, folded if the model folds case, while the
// display form is the latest spelling. The mass has to grow with the count, because scores are
// divided by it. Neither n nor the pairs change.
void learn(UserModel& handle, const std::string& text, double count) {
  PublishedModel& model = handle.model_mut();
  const std::string key = model.key(text);
  model.uni[key] += count;
  model.display[key] = text;
  model.mass += count;
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("user_model_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(UserModel, ScoresWordsAndPairsAgainstTheMass) {
  UserModel model = empty_model();
  EXPECT_EQ(model.score("w"), 0);
  learn(model, "w", 1);
  // With a mass of 1 the score is 1 / (1 + 10).
  EXPECT_DOUBLE_EQ(model.score("w"), 1.0 / 11);
  EXPECT_DOUBLE_EQ(model.score("w", "unseen"), 1.0 / 11);
  model.fixture_set_pair(pair_key("v", "w"), 3);
  // The numbers fit the larger of the word count and twice the pair count, over mass plus 10:
  // max(1, 2 * 3) / 11. The pair leaves the mass alone.
  EXPECT_DOUBLE_EQ(model.score("w", "v"), 6.0 / 11);
  model.fixture_set_pair(pair_key("u", "w"), 0.25);
  // Twice 0.25 is 0.5, less than the word's own count of 1, so a weak pair does not lower the
  // score.
  EXPECT_DOUBLE_EQ(model.score("w", "u"), 1.0 / 11);
}

TEST_F(TempDir, BlockListZeroesWordsAndSkipsPairs) {
  std::ofstream(dir_ / "block.txt") << "w\tblock_word\nv w\tblock_assoc\n";
  UserModel model = empty_model(false, dir_ / "block.txt");
  learn(model, "w", 5);
  learn(model, "x", 1);
  model.fixture_set_pair(pair_key("v", "x"), 3);
  model.fixture_set_pair(pair_key("v", "w"), 3);
  EXPECT_EQ(model.score("w"), 0);
  // Blocking the word wins over its pair count: the score is 0 with a preceding word too.
  EXPECT_EQ(model.score("w", "v"), 0);
  EXPECT_TRUE(model.model().pair_blocked("v", "w"));
  // The empty prefix matches every word, so the blocked "w" is missing here for being blocked.
  EXPECT_EQ(model.words_with_prefix(""), std::vector<std::string>{"x"});
}

TEST_F(TempDir, BlockedAssociationGivesThePlainWordScore) {
  std::ofstream(dir_ / "block.txt") << "v w\tblock_assoc\n";
  UserModel model = empty_model(false, dir_ / "block.txt");
  learn(model, "w", 1);
  model.fixture_set_pair(pair_key("v", "w"), 4);
  // The pair count of 4 is ignored, but the word itself is not blocked and keeps its 1 / 11.
  EXPECT_DOUBLE_EQ(model.score("w", "v"), 1.0 / 11);
}

TEST(UserModel, FoldedCaseSharesOneCountAndListsTheLastDisplayForm) {
  UserModel model = empty_model(true);
  learn(model, "Straße", 1);
  learn(model, "STRASSE", 1);  // full mapping of ß is not "ss": two keys
  learn(model, "HeLLo", 1);
  learn(model, "hello", 1);
  learn(model, "Hello", 1);
  // Folding can make a key longer: the dotted capital İ becomes i followed by a combining dot
  // above, U+0307.
  EXPECT_EQ(model.model().key("İ"), "i\xcc\x87");
  EXPECT_EQ(model.model().uni.at("hello"), 3);
  // Three spellings share the count of 3, and five words were learned in all: 3 / (5 + 10). The
  // word asked for is folded as well.
  EXPECT_DOUBLE_EQ(model.score("HELLO"), 3.0 / 15);
  EXPECT_EQ(model.words_with_prefix("he"), std::vector<std::string>{"Hello"});
  // The prefix is folded like the keys, so a capital "S" finds both, and the results come in their
  // display forms.
  EXPECT_EQ(model.words_with_prefix("S"), (std::vector<std::string>{"STRASSE", "Straße"}));
  EXPECT_EQ(model.words_with_prefix("st"), (std::vector<std::string>{"STRASSE", "Straße"}));
}

TEST(UserModel, ChangesToACopyLeaveTheSharedModelAlone) {
  UserModel published = empty_model();
  learn(published, "a", 1);
  UserModel candidate = published;
  learn(candidate, "b", 1);
  EXPECT_EQ(published.model().uni.size(), 1u);
  EXPECT_EQ(candidate.model().uni.size(), 2u);
  // The first change already gave candidate its own model. From then on nobody shares it, so the
  // next change must not copy it again.
  const PublishedModel* before = &candidate.model();
  learn(candidate, "c", 1);
  EXPECT_EQ(&candidate.model(), before) << "a private candidate changes in place";
}

TEST(UserModel, ChangesEmptyTheEvidenceCaches) {
  UserModel model = empty_model();
  // Puts a value in each cache, so that an empty one afterwards must have been emptied by the step
  // under test.
  const auto fill = [&] {
    for (const EvidenceCache& cache : model.model().evidence_caches)
      cache.get_or_build([] { return std::make_shared<int>(1); });
  };
  fill();
  // A change through choice_mut() alone leaves the first cache filled. After changing registered
  // readings, refresh_choice_words() has to follow.
  model.choice_mut().model_revision = 3;
  EXPECT_TRUE(model.model().evidence_caches[0].get());
  // Registered readings are part of the word list that the dictionary row
  // is built over: both rows go.
  model.refresh_choice_words();
  EXPECT_FALSE(model.model().evidence_caches[0].get());
  EXPECT_FALSE(model.model().evidence_caches[1].get());
  fill();
  // Asking for write access is enough to empty the caches; the test changes nothing through the
  // reference.
  model.model_mut();
  EXPECT_FALSE(model.model().evidence_caches[0].get());
  EXPECT_FALSE(model.model().evidence_caches[1].get());
}

TEST(UserModel, RefreshMirrorsRegisteredReadings) {
  UserModel model = empty_model();
  model.choice_mut().registered_readings["中"] = {"zhong"};
  model.refresh_choice_words();
  // The word is found although it was never added to choice_words directly: refreshing builds that
  // list from the registered readings.
  ASSERT_NE(model.model().choice_words.by_text("中"), nullptr);
}

TEST(UserModel, SameValuesIgnoreMassAndCaches) {
  UserModel a = empty_model();
  learn(a, "x", 1);
  UserModel b = a;
  // The mass can be derived from the counts and a cache can be rebuilt, so neither makes two
  // models differ.
  b.model_mut().mass = 99;
  b.model().evidence_caches[0].get_or_build([] { return std::make_shared<int>(1); });
  EXPECT_TRUE(a.same_published_values(b));
  b.model_mut().n = std::nan("");
  a.model_mut().n = std::nan("");
  // NaN is unequal to itself, so two models that both hold it in n do not compare as the same.
  EXPECT_FALSE(a.same_published_values(b));
  b.set_incognito(true);
  EXPECT_TRUE(b.model().incognito);
}

TEST_F(TempDir, CreateAttachesToAMissingFileAndRefusesBadPaths) {
  auto missing = UserModel::create("en", dir_ / "model.json", std::nullopt, false, false);
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing.value().model().attachment, dir_ / "model.json");
  EXPECT_TRUE(missing.value().model().uni.empty());

  // An empty path is an error and does not mean "no attachment"; that is what nullopt is for.
  auto empty = UserModel::create("en", fs::path(), std::nullopt, false, false);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().message, "cannot make an empty path absolute");

  std::ofstream(dir_ / "bad.json", std::ios::binary) << "{\"n\":\xff}";
  EXPECT_FALSE(UserModel::create("en", dir_ / "bad.json", std::nullopt, false, false).ok());
  // The directory itself is given as the model file and is refused.
  EXPECT_FALSE(UserModel::create("en", dir_, std::nullopt, false, false).ok());
}

TEST_F(TempDir, CreateRefusesAFileLargerThanAModelEverWritesUnread) {
  const fs::path file = dir_ / "model.json";
  std::ofstream(file, std::ios::binary) << R"({"v": 1, "lang": "en", "n": 0, "uni": {}, "bi": {}})";
  // Growing the file fills it with NUL bytes behind the valid document.
  fs::resize_file(file, UserModel::kMaxFileBytes);
  // At the limit the file is read: its trailing NULs are no JSON.
  auto at = UserModel::create("en", file, std::nullopt, false, false);
  ASSERT_FALSE(at.ok());
  EXPECT_EQ(at.error().message, "invalid model JSON");
  // One byte more changes the message from a JSON error to the size limit, so the size is checked
  // before the content is parsed.
  fs::resize_file(file, UserModel::kMaxFileBytes + 1);
  auto beyond = UserModel::create("en", file, std::nullopt, false, false);
  ASSERT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error().message, "model file holds more than 16 MiB");
}

TEST_F(TempDir, CreateKeepsABlockListProblemWithoutFailing) {
  // The first line has a byte that is not UTF-8; the second is well formed and still takes effect,
  // while the problem is kept with the list.
  std::ofstream(dir_ / "block.txt", std::ios::binary) << "\xff\tblock_word\nok\tblock_word\n";
  auto model = UserModel::create("en", std::nullopt, dir_ / "block.txt", false, false);
  ASSERT_TRUE(model.ok());
  EXPECT_TRUE(model.value().model().block_list.problem);
  EXPECT_TRUE(model.value().model().block_list.block_word.contains("ok"));
}

}  // namespace
}  // namespace ime::user_model
