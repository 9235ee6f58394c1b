// Probe verification against the language packs the build ships, installed
// as the program installs them.
#include "TolvCore/LanguagePacks/probe_gate.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Bundle/bundle.h"
#include "Platform/tests/Files/test_files.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Engine/candidate_engine.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Engine/packs_root.h"
#include "TolvCore/LanguagePacks/bundled_packs.h"
#include "TolvCore/LanguagePacks/pack_installer.h"
#include "TolvCore/LanguagePacks/probe_suite_validation.h"

namespace tolv::core::ProbeGate {
namespace {

namespace fs = std::filesystem;

// The languages whose probes suite() keeps. They are codes as the probe file writes them, not
// values of Language.
const std::set<std::string> kFullEdition{"bo", "kk_arab", "mn_cyrl", "mvf", "ug", "zh"};

// Answers a fixed list of words to every query.
class FixedEngine : public CandidateEngine {
 public:
  explicit FixedEngine(std::vector<std::string> words) : words_(std::move(words)) {}
  std::optional<ChineseModelIdentity> queryModelIdentity() const override { return std::nullopt; }
  // The prefix, the context and the limit are ignored, so a test knows the answer before it asks.
  std::vector<Candidate> complete(std::string_view, std::span<const std::string>, std::uint32_t) override {
    return candidates();
  }
  std::vector<Candidate> correct(std::string_view, std::span<const std::string>, std::uint32_t,
                                 const EngineQueryToken*) override {
    return candidates();
  }
  Result<ChineseQueryPage, ChineseQueryError> zhAnalyze(const ChineseAnalysisRequest&,
                                                        const std::optional<ChineseModelIdentity>&,
                                                        const EngineQueryToken*) override {
    // Chinese analysis always fails here, which gives the test of run() an engine error to
    // observe.
    return ChineseQueryFailure::unavailable;
  }
  void unlearn(std::span<const std::string>, const std::optional<ChineseModelIdentity>&) override {}

 private:
  std::vector<Candidate> candidates() const {
    std::vector<Candidate> list;
    // The candidates share one score, so their order is that of `words_`.
    for (const std::string& word : words_)
      list.emplace_back(word, 1.0, -1, std::nullopt, std::nullopt, CandidateOrigin::engine(), std::nullopt,
                        std::nullopt);
    return list;
  }
  std::vector<std::string> words_;
};

// The build's bundle, whose packs are read in place.
class ProbeGateTest : public ::testing::Test {
 protected:
  // Runs once before the first test. Opening the bundle and listing its packs is shared through
  // static members, and the tests do not write to the packs.
  static void SetUpTestSuite() {
    auto bundle = platform::Bundle::open(fs::path(TOLV_TEST_BUILD_BUNDLE) / "Contents");
    ASSERT_TRUE(bundle);
    platform::Bundle::installMain(*bundle);
    root = PackInstaller::bundledPacksRoot(*bundle);
    installed = PackInstaller::bundledLanguages(*bundle);
  }
  void SetUp() override {
    if (installed.empty()) GTEST_SKIP() << "the build ships no language pack";
  }

  // Returns a fresh list on each call, so a test may change its probes without affecting the
  // others.
  static std::vector<Probe> suite() {
    auto probes = load(TOLV_TEST_PROBE_SUITE);
    EXPECT_TRUE(probes) << probes.error().description();
    auto kept = probesForEdition(*probes, kFullEdition);
    EXPECT_TRUE(kept) << kept.error().description();
    return *kept;
  }

  static inline fs::path root;
  static inline std::vector<Language> installed;
};

TEST_F(ProbeGateTest, TheShippedPacksGiveTheSuitesAnswersAndTheOthersAreSkipped) {
  const auto probes = suite();
  const Verdict verdict = verify(probes, root);
  std::size_t expectedPass = 0;
  std::set<std::string> notShipped;
  for (const Probe& probe : probes) {
    // A code that languageFrom() does not know counts as not shipped here, and so shows up in
    // `notShipped`.
    const auto language = languageFrom(probe.lang);
    const bool shipped = language && std::ranges::find(installed, *language) != installed.end();
    expectedPass += shipped;
    if (!shipped) notShipped.insert(probe.lang);
  }
  // Reports each difference as a failure of its own, so one run shows all the wrong answers.
  for (const std::string& diff : verdict.diffs) ADD_FAILURE() << diff;
  // Probes of shipped languages must pass and the rest must be skipped. With 208 probes, 177 of
  // them for shipped languages, the text would read 177 passed, 0 failed and 31 skipped.
  EXPECT_EQ(verdict.summary(), "探针比对:" + std::to_string(expectedPass) + " 通过 / 0 失败 / " +
                                   std::to_string(probes.size() - expectedPass) + " 跳过(无词库)");
  EXPECT_EQ(verdict.missing, notShipped);
  // The edition's every language that the build has data for ships.
  std::vector<Language> built;
  for (const Language language : TolvEdition::current().languages()) {
    const std::string code(languageCode(language));
    if (fs::exists(fs::path(TOLV_TEST_LANGDATA) / code / (code + ".imlx"))) built.push_back(language);
  }
  // The vectors are compared in order, so the bundle must list its languages in the order of the
  // edition. A language whose lexicon was built but not shipped fails here.
  EXPECT_EQ(installed, built);
  EXPECT_TRUE(notShipped.empty()) << "every language of the suite ships a pack";
}

TEST_F(ProbeGateTest, AnotherAnswerFailsItsProbeAndVerificationGoesOn) {
  auto probes = suite();
  const auto changed = std::ranges::find_if(probes, [](const Probe& p) { return p.lang == "mn_cyrl"; });
  ASSERT_NE(changed, probes.end());
  // The true answer and the question are copied before the probe is changed, because the expected
  // message needs both. The insertion below also invalidates `changed`.
  const std::vector<std::string> answer = changed->top;
  const std::string asked = changed->op + "(" + changed->arg + ")";
  changed->top = {"другое"};
  const Probe unknownLanguage{"xx", "complete", "a", {}};
  const Probe unknownOp{"mn_cyrl", "lookup", "a", {}};
  // Put in front, so that the changed probe is reached only if verification goes on after both. An
  // unknown language counts as a failure, not as a skip.
  probes.insert(probes.begin(), {unknownLanguage, unknownOp});

  std::string answerList = "[";
  // Rebuilds the list as the message prints it: the first word gets an opening quote, later ones a
  // comma, a space and a quote. The words a and b give ["a", "b"].
  for (std::size_t i = 0; i < answer.size(); ++i) answerList += (i > 0 ? ", \"" : "\"") + answer[i] + "\"";
  answerList += "]";
  const Verdict verdict = verify(probes, root);
  EXPECT_EQ(verdict.fail, 3u);
  EXPECT_EQ(verdict.diffs, (std::vector<std::string>{
                               "✗ 金样出现本端不认识的语种: xx", "✗ 未知 op: lookup",
                               "✗ [mn_cyrl] " + asked + "\n    期望 [\"другое\"]\n    实得 " + answerList}));
}

TEST_F(ProbeGateTest, ALanguageWithoutAPackIsSkippedAndListedOnce) {
  // A packs folder that holds the Cyrillic Mongolian pack alone.
  const fs::path only = fs::path(::testing::TempDir()) / "probe_gate_mn_cyrl_only";
  platform::testing::freshFolder(only);
  // A link is enough, since the engine reads the pack through it. The remove_all() at the end
  // deletes the link and not the build's pack behind it.
  fs::create_directory_symlink(root / "mn_cyrl", only / "mn_cyrl");
  const std::vector<Probe> probes{
      {"ug", "complete", "a", {}}, {"mn_cyrl", "complete", "мон", {}}, {"ug", "correct", "b", {}}};
  const Verdict verdict = verify(probes, only);
  // Skips are counted per probe, missing languages per language: two probes for ug give 2 and a
  // set of one.
  EXPECT_EQ(verdict.skip, 2u);
  EXPECT_EQ(verdict.missing, std::set<std::string>{"ug"});
  // The probe expects an empty list, so whether it passes depends on the lexicon. What matters
  // here is that it was asked and not skipped.
  EXPECT_EQ(verdict.pass + verdict.fail, 1u);
  EXPECT_EQ(openEngine(Language::ug, only), nullptr);
  EXPECT_NE(openEngine(Language::mnCyrl, only), nullptr);
  fs::remove_all(only);
}

TEST(ProbeGate, RunGivesTheEnginesWordsInOrderAndExactListsAreCompared) {
  FixedEngine engine({"a", "b", "c"});
  // The engine's three words are the start of the five expected. A shorter answer still differs,
  // since the lists are compared whole.
  const Probe probe{"mn_cyrl", "complete", "x", {"a", "b", "c", "d", "e"}};
  const auto answer = run(probe, engine);
  ASSERT_TRUE(answer);
  EXPECT_EQ(**answer, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_NE(**answer, probe.top);
  // An unknown operation is a success without an answer, while an engine failure is an error with
  // a text. A caller must tell the two apart.
  EXPECT_EQ(*run({"mn_cyrl", "lookup", "x", {}}, engine), std::nullopt);
  const auto failed = run({"zh", "zh_convert", "nihao", {}}, engine);
  ASSERT_FALSE(failed);
  EXPECT_FALSE(failed.error().empty());
}

TEST(ProbeGate, TheSuiteIsFoundBesideTheSourcesUnlessTheEnvironmentNamesOne) {
  const fs::path sources = fs::path(TOLV_TEST_PROBE_SUITE).parent_path().parent_path();
  // Clears a value inherited from the caller's environment, which would otherwise override the
  // search.
  unsetenv("TOLV_PROBES");
  // The number is how many parents are tried. Two steps up from Sources/TolvCore reach the folder
  // that holds the suite's directory; two steps from Sources go one past it.
  EXPECT_EQ(defaultURL(sources / "Sources" / "TolvCore", 2), fs::path(TOLV_TEST_PROBE_SUITE));
  EXPECT_EQ(defaultURL(sources / "Sources", 2), std::nullopt);
  setenv("TOLV_PROBES", "", 1);
  EXPECT_EQ(defaultURL(sources, 0), fs::path(TOLV_TEST_PROBE_SUITE));
  setenv("TOLV_PROBES", "/nowhere/probes.jsonl", 1);
  // The named path wins although the search from `sources` would find a suite.
  EXPECT_EQ(defaultURL(sources, 0), fs::path("/nowhere/probes.jsonl"));
  // The environment belongs to the whole process, so the variable must not stay set for later
  // tests.
  unsetenv("TOLV_PROBES");
}

TEST(ProbeGate, TheSummaryGivesTheExactCounts) {
  // The counts are given directly, without a run. The missing language is kept in the verdict but
  // does not appear in the summary.
  const Verdict verdict{.pass = 177, .fail = 0, .skip = 31, .diffs = {}, .missing = {"ug"}};
  EXPECT_EQ(verdict.summary(), "探针比对:177 通过 / 0 失败 / 31 跳过(无词库)");
}

}  // namespace
}  // namespace tolv::core::ProbeGate
