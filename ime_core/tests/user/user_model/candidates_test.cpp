/*
 * Checks the operations that prepare a changed model beside the current one: reset, rejection and
 * import, and also the text export. A candidate starts from the local model, takes the next local
 * revision and leaves the current model alone until it is adopted. Imports travel as snapshot JSON
 * from a second model, either replacing or merging, and the local block list and signed writer
 * records apply in both modes. Models here have no save path, so a successful rejection reports
 * kSkipped.
 */
#include <fstream>
#include <limits>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "text/json/json_parse.h"
#include "user/signed_choice/actor_record.h"
#include "user/user_model/user_model.h"

namespace ime::user_model {
namespace {

using signed_choice::ActorRecord;
using signed_choice::Dyadic;
using signed_choice::Feature;
// The largest 64-bit value, which has no successor, so a candidate cannot be given a revision
// above it.
constexpr std::uint64_t kLastRevision = std::numeric_limits<std::uint64_t>::max();

UserModel model_with_block_list(const std::string& block_list = "") {
  testing::TempDir dir;
  // The temporary stream closes at the end of this statement, so create finds the complete text in
  // the file.
  std::ofstream(dir / "block.txt") << block_list;
  auto model = UserModel::create("zh", std::nullopt, dir / "block.txt", false, false);
  EXPECT_TRUE(model.ok());
  return std::move(model).value();
}

// Gives a model with the words "a" and "c" and "b" blocked. The revision and last commit are set
// after learning, so they hold whatever learning did to them.
UserModel at_revision(std::uint64_t revision) {
  UserModel model = model_with_block_list("b\tblock_word\n");
  model.learn({"a", "c"}, 1);
  model.model_mut().choice.model_revision = revision;
  model.model_mut().choice.last_commit = choice_model::LastCommit{"owner", 3};
  return model;
}

// What was learned is emptied, while the block list and last commit carry over and the revision
// goes from 7 to 8.
TEST(UserModelCandidates, ResetEmptiesTheCountsAndKeepsSettingsAndLastCommit) {
  const UserModel model = at_revision(7);
  auto reset = model.reset_candidate();
  ASSERT_TRUE(reset.ok());
  const PublishedModel& after = reset->model();
  EXPECT_TRUE(after.uni.empty() && after.display.empty() && after.personal_pairs.flat().empty());
  EXPECT_EQ(after.n, 0);
  EXPECT_EQ(after.choice.model_revision, 8u);
  EXPECT_EQ(after.choice.last_commit, model.model().choice.last_commit);
  EXPECT_TRUE(after.block_list.block_word.contains("b"));
  EXPECT_EQ(model.model().uni.size(), 2u);  // the current model is never changed
}

// At the last revision each operation must fail instead of wrapping round to 0, whichever import
// mode is used.
TEST(UserModelCandidates, EveryCandidateNeedsAFreeRevision) {
  const UserModel model = at_revision(kLastRevision);
  EXPECT_EQ(model.reset_candidate().error().message, "model revision exhausted");
  EXPECT_EQ(model.rejection_candidate("w").error().message, "model revision exhausted");
  EXPECT_EQ(model.import_candidate(model.snapshot_json(), false).error().message, "model revision exhausted");
  EXPECT_EQ(model.import_candidate(model.snapshot_json(), true).error().message, "model revision exhausted");
}

// Rejecting "a" again still takes a revision, so two calls go from 7 to 9. The count of "a" stays
// at 1, since a rejection is recorded beside the counts and does not alter them.
TEST(UserModelCandidates, RejectionRecordsTheWordAndRaisesTheRevisionEachTime) {
  UserModel model = at_revision(7);
  EXPECT_EQ(model.reject_candidate("a").kind, ModelSaveOutcome::Kind::kSkipped);  // unattached
  EXPECT_EQ(model.reject_candidate("a").kind, ModelSaveOutcome::Kind::kSkipped);
  EXPECT_EQ(model.model().choice.model_revision, 9u);
  EXPECT_TRUE(model.model().choice.rejected_candidates.contains("a"));
  EXPECT_EQ(model.model().uni.at("a"), 1);
  // The explicit length keeps the NUL inside the string; a plain literal would end at it and give
  // "a", which is valid.
  for (const std::string& word : {std::string(), std::string("a\0b", 3)}) {
    const ModelSaveOutcome outcome = model.reject_candidate(word);
    EXPECT_EQ(outcome.kind, ModelSaveOutcome::Kind::kFailed);
    EXPECT_EQ(outcome.error->message, "rejected candidate must be nonempty and contain no NUL");
  }
}

// The revision follows the local model, 7 to 8, and ignores the imported 40, so local revisions
// keep rising by one.
TEST(UserModelCandidates, ImportReplacingTakesTheNextLocalRevision) {
  const UserModel local = at_revision(7);
  UserModel other = at_revision(40);
  other.learn({"x"}, 1);
  auto imported = local.import_candidate(other.snapshot_json(), false);
  ASSERT_TRUE(imported.ok()) << imported.error().message;
  EXPECT_EQ(imported->model().choice.model_revision, 8u);
  EXPECT_TRUE(imported->model().uni.contains("x"));
  EXPECT_EQ(imported->model().choice.last_commit, local.model().choice.last_commit);
}

TEST(UserModelCandidates, ImportMergingKeepsTheLargerCappedCounts) {
  UserModel local = model_with_block_list();
  PublishedModel& l = local.model_mut();
  l.uni = {{"keep", 5}, {"cap", 5}, {"tiny", 1}};
  l.display = {{"keep", "Keep"}};
  l.zh_words.add("zw", "r1", 2, 10);
  l.n = 9;
  UserModel other = model_with_block_list();
  PublishedModel& o = other.model_mut();
  o.uni = {{"keep", 3}, {"cap", 1200}, {"tiny", 0.04}, {"drop", 0.04}, {"new", 2}};
  o.display = {{"keep", "KEEP"}, {"new", "New"}};
  o.personal_pairs = PersonalPairs::from_flat({{pair_key("new", "keep"), 2000}});
  o.zh_words.add("zw", "r1", 1, 20);
  o.zh_words.add("zw", "r2", 4, 20);
  o.zh_words.add("other", "r", 1, 0);
  o.n = 3;
  o.choice.registered_readings["zw"] = {"r2"};
  auto merged = local.import_candidate(other.snapshot_json(), true);
  ASSERT_TRUE(merged.ok()) << merged.error().message;
  const PublishedModel& m = merged->model();
  EXPECT_EQ(m.uni,
            (std::unordered_map<std::string, double>{{"keep", 5}, {"cap", 1000}, {"tiny", 1}, {"new", 2}}));
  // Mass is the sum of the merged, capped counts: 5 + 1000 + 1 + 2.
  EXPECT_EQ(m.mass, 1008);
  // The local display form wins where both have one.
  EXPECT_EQ(m.display.at("keep"), "Keep");
  EXPECT_EQ(m.display.at("new"), "New");
  EXPECT_EQ(m.personal_pairs.flat().at(pair_key("new", "keep")), 1000);
  EXPECT_EQ(m.n, 9);
  const ZhUserWord* word = m.zh_words.by_text("zw");
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->time, 20);
  // Readings merge one by one with the larger count: "r1" keeps the local 2 over 1, and "r2" is
  // new with 4. The word takes the later time, 20.
  EXPECT_EQ(word->codes, (std::vector<std::pair<std::string, double>>{{"r1", 2}, {"r2", 4}}));
  EXPECT_NE(m.zh_words.by_text("other"), nullptr);
  // The registered reading of "zw" was set only in the imported model and yields this entry after
  // the merge.
  EXPECT_EQ(m.choice_words.entries().size(), 1u);
  EXPECT_EQ(m.choice.model_revision, 1u);
}

// The local list filters what comes in, even though the exporting model had no such list. "b" goes
// with its display form, Chinese word and pair, and the pair of "c" and "d" goes as a blocked
// association.
TEST(UserModelCandidates, ImportDropsWhatTheLocalBlockListBlocks) {
  const UserModel local = model_with_block_list("b\tblock_word\nc d\tblock_assoc\n");
  UserModel other = model_with_block_list();
  PublishedModel& o = other.model_mut();
  o.uni = {{"a", 1}, {"b", 1}};
  o.display = {{"b", "B"}};
  o.zh_words.add("b", "r", 1, 0);
  // Besides the blocked pairs, two odd keys must go: one with 0x1f inside its second word and one
  // with nothing before 0x1f. The literals are split because a following "f" or "a" is a hex digit
  // and would be read as part of the escape.
  o.personal_pairs = PersonalPairs::from_flat({{pair_key("a", "b"), 1},
                                               {pair_key("c", "d"), 1},
                                               {pair_key("a", "e"), 1},
                                               {pair_key("a",
                                                         "e\x1f"
                                                         "f"),
                                                1},
                                               {"\x1f"
                                                "a",
                                                1}});
  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge);
    auto imported = local.import_candidate(other.snapshot_json(), merge);
    ASSERT_TRUE(imported.ok()) << imported.error().message;
    const PublishedModel& m = imported->model();
    EXPECT_EQ(m.uni, (std::unordered_map<std::string, double>{{"a", 1}}));
    EXPECT_TRUE(m.display.empty());
    EXPECT_TRUE(m.zh_words.entries().empty());
    EXPECT_EQ(m.personal_pairs.flat(), (PersonalPairs::Flat{{pair_key("a", "e"), 1}}));
  }
}

// Replacing does not bypass the signed writer check: the same device and revision with other
// contents is refused in both modes. Revision 3 of that device is simply newer and is accepted.
TEST(UserModelCandidates, ImportRefusesAForkedWriter) {
  UserModel local = model_with_block_list();
  UserModel other = model_with_block_list();
  const ActorRecord mine{"device", 2, {{Feature::word("a"), Dyadic::from_f64(1)}}};
  const ActorRecord theirs{"device", 2, {{Feature::word("a"), Dyadic::from_f64(2)}}};
  const ActorRecord newer{"device", 3, {{Feature::word("a"), Dyadic::from_f64(2)}}};
  local.model_mut().choice.signed_state = *signed_choice::SignedChoiceState::from_records({mine});
  other.model_mut().choice.signed_state = *signed_choice::SignedChoiceState::from_records({theirs});
  for (const bool merge : {false, true}) {
    EXPECT_EQ(local.import_candidate(other.snapshot_json(), merge).error().message,
              "signed writer fork at device revision 2");
  }
  // A refused import must leave the published values as they were.
  const UserModel before = local;
  EXPECT_FALSE(local.import_snapshot(other.snapshot_json(), true));
  EXPECT_TRUE(local.same_published_values(before));

  other.model_mut().choice.signed_state = *signed_choice::SignedChoiceState::from_records({newer});
  EXPECT_TRUE(local.import_snapshot(other.snapshot_json(), true));
  EXPECT_EQ(local.model().choice.signed_state.actors().at("device").revision, 3u);
}

TEST(UserModelCandidates, ImportOfABadSnapshotFailsWithTheDecodingMessage) {
  UserModel local = at_revision(1);
  // The snapshot names "en" while the local model was created for "zh".
  const ModelSaveOutcome outcome = local.import_snapshot_commit("{\"v\": 2, \"lang\": \"en\"}", false);
  EXPECT_EQ(outcome.kind, ModelSaveOutcome::Kind::kFailed);
  EXPECT_EQ(outcome.error->message, "model language mismatch");
}

// "one" and "two" share a display form, so they become one entry of 2 rather than 4. "x" has no
// display form and is exported under its own text. Its count is written directly, since learning
// would refuse a blocked word.
TEST(UserModelCandidates, ExportHasOneEntryPerDisplayForm) {
  UserModel model = model_with_block_list("x\tblock_word\n");
  PublishedModel& m = model.model_mut();
  m.uni = {{"one", 2}, {"two", 2}, {"x", 0.5}};
  m.display = {{"one", "Same"}, {"two", "Same"}};
  m.n = 4;
  const std::string text = model.export_text();
  const auto parsed = json::parse(text);
  ASSERT_TRUE(parsed && parsed->is_object()) << text;
  // Fixes the order of the fields, the spacing and the decimal point in "4.0", which comparing
  // parsed values would miss.
  EXPECT_TRUE(text.starts_with("{\"lang\": \"zh\", \"n\": 4.0, \"words\": {")) << text;
  const json::Value* words = json::ObjExt::field(parsed->as_object(), "words");
  ASSERT_NE(words, nullptr);
  ASSERT_EQ(words->as_object().size(), 2u);
  EXPECT_EQ(json::ObjExt::field(words->as_object(), "Same")->as_number(), 2);
  EXPECT_EQ(json::ObjExt::field(words->as_object(), "x")->as_number(), 0.5);  // blocked words stay
}

}  // namespace
}  // namespace ime::user_model
