// Chinese preedit and inline-mix plans on the Chinese folder the build makes
// from real word lists, with the engine library underneath.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ime_core.h>

#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/Engine/engine_json.h"
#include "TolvCore/Engine/zh_inline_mix.h"
#include "TolvCore/tests/Engine/built_engine.h"

namespace tolv::core {
namespace {

// The folder path is fixed at compile time by a macro. When the build made no zh folder there, the
// suite skips instead of failing.
const std::filesystem::path kZhFolder = std::filesystem::path(TOLV_TEST_LANGDATA) / "zh";

using testing::EnginePointer;

EnginePointer openZhEngine() { return EnginePointer(ime_engine_new((kZhFolder / "zh.imlx").c_str())); }

// Gives the inode number, which stands for the folder's identity in these tests. A failed stat
// gives 0, so a missing folder doesn't stop a test by itself.
std::uint64_t fileNumber(const std::filesystem::path& folder) {
  struct stat status {};
  return ::stat(folder.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The preedit an engine shows on its own page for `keys`.
ChineseComposition engineComposition(const ImeEngine* engine, const std::string& keys, std::uint32_t layout) {
  // The caller owns the three strings in the result and has to hand each back to the library,
  // including those it never reads.
  ImeZhAnalysis analysis = ime_zh_analyze(engine, keys.c_str(), layout, 0, 0, "", 5, 0, nullptr);
  EXPECT_EQ(analysis.status, 0u) << ime_last_error();
  // Parsing comes before the frees because it reads the library's own buffer. A null composition
  // is passed as an empty text, since a std::string can't be built from null.
  auto composition =
      EngineJson::parseComposition(analysis.composition_json ? analysis.composition_json : "", keys);
  ime_free_string(analysis.candidates_json);
  ime_free_string(analysis.syllables_json);
  ime_free_string(analysis.composition_json);
  EXPECT_TRUE(composition);
  // After a failed parse the empty composition lets the caller's comparison run on. The failure
  // has already been recorded by the line above.
  return composition ? std::move(composition).value() : ChineseComposition{};
}

// Gives the words of the engine's page in page order, which is the order that plan indices count
// in. A reply that can't be parsed gives an empty list.
std::vector<std::string> pageWords(const ImeEngine* engine, const std::string& keys) {
  ImeZhAnalysis analysis = ime_zh_analyze(engine, keys.c_str(), 0, 0, 0, "", 5, 0, nullptr);
  EXPECT_EQ(analysis.status, 0u) << ime_last_error();
  const auto rows =
      EngineJson::parseChineseCandidates(analysis.candidates_json ? analysis.candidates_json : "");
  ime_free_string(analysis.candidates_json);
  ime_free_string(analysis.syllables_json);
  ime_free_string(analysis.composition_json);
  std::vector<std::string> words;
  if (rows) {
    for (const Candidate& row : *rows) words.push_back(row.word);
  }
  return words;
}

// One engine of the built folder for the whole suite: opening it takes
// seconds.
class ZhFolderInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A missing lexicon leaves the pointer null here, and SetUp then turns that into a skip for
    // each test.
    if (std::filesystem::exists(kZhFolder / "zh.imlx")) engine_ = openZhEngine();
  }
  // Closes the engine when the suite ends instead of leaving it to static destruction at program
  // exit.
  static void TearDownTestSuite() { engine_.reset(); }

  void SetUp() override {
    // The order matters: a folder that was never built skips the test, while a folder that is
    // there but can't be opened fails it with the library's message.
    if (!std::filesystem::exists(kZhFolder / "zh.imlx")) GTEST_SKIP() << "the zh folder was not built";
    ASSERT_TRUE(engine_) << ime_last_error();
  }

  static inline EnginePointer engine_;
};

TEST_F(ZhFolderInput, DerivedAssetsComposePreeditAsTheEngineDoes) {
  const auto assets = ChineseInputAssets::fromEngine(engine_.get(), fileNumber(kZhFolder));
  ASSERT_TRUE(assets) << assets.error().detail;
  // Assets taken from a running engine carry the number passed in, an empty installed hash and no
  // archive hash.
  EXPECT_EQ((*assets)->identity().directoryIdentity, fileNumber(kZhFolder));
  EXPECT_EQ((*assets)->identity().installedSHA256, "");
  EXPECT_EQ((*assets)->identity().archiveSHA256, std::nullopt);

  struct Case {
    std::string keys;
    std::int64_t layout;
    std::string preedit;
  };
  // The last case types digits under layout 1: 9, 4, 6, 6, 4 are the phone keys of z, h, o, n, g.
  // In "xi'an" the typed separator stays a single one.
  const Case cases[] = {
      {"nihao", 0, "ni'hao"},
      {"zhongguoren", 0, "zhong'guo'ren"},
      {"xi'an", 0, "xi'an"},
      {"94664", 1, "zhong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto composition = (*assets)->compose(c.keys, c.layout, 0, false);
    ASSERT_TRUE(composition);
    EXPECT_EQ(composition->displayText(), c.preedit);
    // Compares the whole composition with the engine's own, so a difference outside the displayed
    // text is caught too.
    EXPECT_EQ(engineComposition(engine_.get(), c.keys, static_cast<std::uint32_t>(c.layout)), *composition);
  }

  // Still composing after the engine that gave them is gone.
  const auto again = ChineseInputAssets::fromEngine(engine_.get(), 0);
  ASSERT_TRUE(again);
  // The two identities differ by the number passed in, 0 against the folder's inode number, so
  // this check relies on the stat having worked.
  EXPECT_NE((*again)->identity(), (*assets)->identity());
  (*assets)->close();
  // Closing acts on one assets object alone: this one now answers unavailable, while the second,
  // made from the same engine, still composes.
  EXPECT_EQ((*assets)->compose("nihao", 0, 0, false).error(),
            ChineseInputAssets::ComposeFailure(ChineseQueryFailure::unavailable));
  EXPECT_EQ((*again)->compose("nihao", 0, 0, false).value().displayText(), "ni'hao");
}

TEST_F(ZhFolderInput, OpeningFilesTheLibraryRefusesGivesItsMessage) {
  QTemporaryDir packs;
  ASSERT_TRUE(packs.isValid());
  const std::filesystem::path pack = std::filesystem::path(packs.path().toStdString()) / "zh";
  std::filesystem::create_directories(pack);
  // The lexicon is the real one, linked and not copied, so the asset file written next is the one
  // bad input.
  std::filesystem::create_symlink(kZhFolder / "zh.imlx", pack / ChineseInputAssets::kLexiconFile);
  // The stream is a temporary, so the text is flushed and the file closed at the end of this
  // statement, before the open below reads it.
  std::ofstream(pack / ChineseInputAssets::kAssetFile) << "not assets";

  const auto opened = ChineseInputAssets::open(pack, fileNumber(pack), std::string(64, 'a'), std::nullopt);
  ASSERT_FALSE(opened);
  // The error is a variant. Any alternative other than a load failure gives null here and stops
  // the test.
  const auto* failure = std::get_if<ChineseInputLoadFailure>(&opened.error());
  ASSERT_NE(failure, nullptr);
  EXPECT_FALSE(failure->detail.empty());
  EXPECT_NE(failure->detail, "中文输入资产打开失败") << "the library said why";
}

TEST_F(ZhFolderInput, PlansEmojiAndEnglishAmongTheWordsOfAPage) {
  const auto assets = ChineseInputAssets::fromEngine(engine_.get(), 0);
  ASSERT_TRUE(assets);
  const auto preedit = (*assets)->compose("nihao", 0, 0, false);
  ASSERT_TRUE(preedit);
  // The page and the plan use the same keys, because the plan's indices refer to the words of
  // exactly this page.
  const auto words = pageWords(engine_.get(), preedit->keys);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[0], "你好");

  const auto plan = ZhInlineMix::plan(preedit->keys, 0, words, true, true);
  ASSERT_TRUE(plan);
  std::vector<Candidate> list;
  for (const std::string& word : words)
    list.emplace_back(word, 1, 5, std::nullopt, std::nullopt, CandidateOrigin::engine(), std::nullopt,
                      ChineseRowSource::native);
  const auto mixed = ZhInlineMix::apply(*plan, list);
  // The sum holds only if the plan removes nothing and every planned row finds a place in the
  // list.
  ASSERT_EQ(mixed.size(), words.size() + plan->rows.size());
  EXPECT_EQ(mixed[0].word, "你好");
  // With at least one planned row and one word, the mixed list has two entries or more, so reading
  // index 1 below stays in range.
  ASSERT_FALSE(plan->rows.empty());
  EXPECT_EQ(mixed[1].origin, CandidateOrigin::emoji());

  // "hello" is an English word too; nothing is planned with both kinds off.
  const auto english = ZhInlineMix::plan("hello", 0, pageWords(engine_.get(), "hello"), true, false);
  ASSERT_TRUE(english);
  ASSERT_FALSE(english->rows.empty());
  // Index 0 puts the English word ahead of the first Chinese one.
  EXPECT_EQ(english->rows[0], (ZhInlineMix::Row{"hello", ZhInlineMix::Row::Kind::english, 0}));
  // With both kinds off the answer is an empty plan, not a missing one: a missing plan means a
  // fault.
  EXPECT_EQ(ZhInlineMix::plan("hello", 0, words, false, false), ZhInlineMix::Plan{});
}

}  // namespace
}  // namespace tolv::core
