// The engine JSON reader against what the engine's exported functions really
// answer on the language folders the build made.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TolvCore/Engine/engine_json.h"
#include "TolvCore/Engine/engine_string.h"
#include "TolvCore/tests/Engine/built_engine.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using Kind = ChineseComposition::Span::Kind;

// The engines of the built folders, each opened by the first test that asks
// for it and freed after the last test of the suite.
class EngineReplies : public ::testing::Test {
 protected:
  // Empties the map while the test program is still running, rather than leaving the engines to
  // the destruction of static objects at exit.
  static void TearDownTestSuite() { engines().clear(); }

  // Returns a borrowed pointer that stays valid until the suite is torn down; callers must not
  // free it. After a failed opening the entry stays null, so the next call tries again.
  static const ImeEngine* engine(const char* code) {
    testing::EnginePointer& opened = engines()[code];
    if (opened == nullptr) opened.reset(ime_engine_new_ex(testing::builtLexicon(code).c_str(), 0));
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. The test
    // therefore goes on with a null pointer after a failure.
    EXPECT_NE(opened, nullptr) << code << ": " << ime_last_error();
    return opened.get();
  }

 private:
  // A local static creates the map on first use. Map entries do not move when others are added, so
  // the reference held in engine() stays good.
  static std::map<std::string, testing::EnginePointer>& engines() {
    static std::map<std::string, testing::EnginePointer> opened;
    return opened;
  }
};

// Takes over the text the engine returned and copies it out before the EngineString owner goes out
// of scope. Pass each pointer once only; a null records a failure and yields an empty string.
std::string reply(char* text) {
  const EngineString owned(text);
  EXPECT_NE(owned, nullptr);
  return owned ? std::string(owned.get()) : std::string();
}

// Every row read has the word and score an independent JSON reader sees.
void expectSameAsReference(const std::string& json, const std::vector<Candidate>& read) {
  const nlohmann::json reference = nlohmann::json::parse(json);
  // Leaves only this helper on a size mismatch; the calling test continues.
  ASSERT_EQ(reference.size(), read.size());
  for (std::size_t index = 0; index < read.size(); ++index) {
    EXPECT_EQ(reference[index]["w"].get<std::string>(), read[index].word);
    EXPECT_EQ(reference[index]["s"].get<double>(), read[index].score);
  }
}

TEST_F(EngineReplies, CompletionsCorrectionsAndPredictionsReadBackAsWritten) {
  const std::string completions = reply(ime_complete(engine("latin"), "hel", "", 8));
  const auto completed = EngineJson::parseCandidates(completions);
  ASSERT_TRUE(completed.ok()) << completed.error().description();
  // The next checks index rows 0 and 1, so fewer rows must stop the test here.
  ASSERT_GE(completed->size(), 2u);
  // The two leading rows go on from the keys; common near misses may follow.
  EXPECT_TRUE((*completed)[0].word.starts_with("hel")) << (*completed)[0].word;
  EXPECT_TRUE((*completed)[1].word.starts_with("hel")) << (*completed)[1].word;
  for (const Candidate& candidate : *completed) {
    // -1 is what the reader gives when a row has no consumed length, so these rows must come
    // without one.
    EXPECT_EQ(candidate.consumed, -1);
    EXPECT_FALSE(candidate.chineseSource);
  }
  expectSameAsReference(completions, *completed);

  const std::string corrections = reply(ime_correct(engine("latin"), "helo", "", 8));
  const auto corrected = EngineJson::parseCandidates(corrections);
  ASSERT_TRUE(corrected.ok()) << corrected.error().description();
  expectSameAsReference(corrections, *corrected);

  // Keys with no match must still produce a non-null reply that reads as an empty list rather than
  // as an error.
  const std::string none = reply(ime_complete(engine("latin"), "qqqqqqqqqq", "", 8));
  const auto nothing = EngineJson::parseCandidates(none);
  ASSERT_TRUE(nothing.ok());
  EXPECT_TRUE(nothing->empty());
}

TEST_F(EngineReplies, ChinesePredictionsCarryTokensButNoSource) {
  const fs::path folder = testing::scratchFolder("engine-replies");
  std::string predictions;
  {
    // The inner block sets the order: the reply is copied, the query is freed, then the owner is
    // destroyed, all before the folder it was given is deleted.
    testing::BuiltOwner owner("zh", folder);
    ImeOwnerQuery* query = owner.query();
    predictions = reply(ime_owner_query_predict(query, "我们", 8));
    ime_owner_query_free(&query);
  }
  fs::remove_all(folder);
  const auto predicted = EngineJson::parseCandidates(predictions);
  ASSERT_TRUE(predicted.ok()) << predicted.error().description();
  expectSameAsReference(predictions, *predicted);
  // Tokens must join back to the word without separators, so a token lost or split wrongly by the
  // reader shows up.
  for (const Candidate& candidate : *predicted) {
    ASSERT_TRUE(candidate.tokens);
    std::string joined;
    for (const std::string& token : *candidate.tokens) joined += token;
    EXPECT_EQ(joined, candidate.word);
  }
  // An empty array has no row that could lack a source, and the Chinese reader accepts it, so the
  // refusal can be checked only when there are predictions.
  if (!predicted->empty()) {
    const auto asAnalysis = EngineJson::parseChineseCandidates(predictions);
    ASSERT_FALSE(asAnalysis.ok());
    EXPECT_EQ(asAnalysis.error().message, "缺 source");
  }
}

TEST_F(EngineReplies, AnalysisRowsAndCompositionsReadBackAsWritten) {
  struct Case {
    const char* keys;
    std::uint32_t layout;
    const char* display;
    std::vector<Kind> kinds;
  };
  // The display text puts an apostrophe between neighbouring parts but does not double one that
  // was typed: zhongguoren becomes zhong'guo'ren, xi'an stays as it is. The unfinished zh in
  // nihaozh is an open span, not a syllable.
  const Case cases[] = {
      {"zhongguoren", 0, "zhong'guo'ren", {Kind::syllable, Kind::syllable, Kind::syllable}},
      {"xi'an", 0, "xi'an", {Kind::syllable, Kind::separator, Kind::syllable}},
      {"nihaozh", 0, "ni'hao'zh", {Kind::syllable, Kind::syllable, Kind::open}},
      {"", 0, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ImeZhAnalysis analysis = ime_zh_analyze(engine("zh"), c.keys, c.layout, 0, 0, "", 20, 0, nullptr);
    ASSERT_EQ(analysis.status, 0u) << ime_last_error();
    const std::string rows = reply(analysis.candidates_json);
    const std::string composition = reply(analysis.composition_json);
    // The text is not examined, but it still has to be handed over to its owner like the other
    // two.
    reply(analysis.syllables_json);

    const auto read = EngineJson::parseChineseCandidates(rows);
    ASSERT_TRUE(read.ok()) << read.error().description();
    expectSameAsReference(rows, *read);
    for (const Candidate& candidate : *read) EXPECT_TRUE(candidate.chineseSource);

    const auto segmented = EngineJson::parseComposition(composition, c.keys);
    ASSERT_TRUE(segmented.ok()) << composition;
    EXPECT_EQ(segmented->displayText(), c.display);
    std::vector<Kind> kinds;
    for (const auto& span : segmented->spans) kinds.push_back(span.kind);
    EXPECT_EQ(kinds, c.kinds);

    // The same reply names its own keys: against any other it is refused.
    const auto otherKeys = EngineJson::parseComposition(composition, std::string(c.keys) + "a");
    ASSERT_FALSE(otherKeys.ok());
    // With "a" appended the reply still reads well, so the error must be the validation failure;
    // std::get would throw on a ParseError.
    EXPECT_EQ(std::get<ChineseQueryFailure>(otherKeys.error()), ChineseQueryFailure::invalidNativeResult);
  }
}

}  // namespace
}  // namespace tolv::core
