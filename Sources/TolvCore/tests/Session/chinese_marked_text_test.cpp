// The marked text of a Chinese composition composed by the input assets of
// the Chinese folder the build makes.
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include <gtest/gtest.h>
#include <ime_core.h>

#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::engineCandidate;
using testing::FakeCandidateEngine;
using testing::SessionHarness;

// The existence check and the engine's constructor both start from this path, whose root is set by
// a build-time macro.
const std::filesystem::path kZhFolder = std::filesystem::path(TOLV_TEST_LANGDATA) / "zh";

struct EngineDeleter {
  void operator()(ImeEngine* engine) const { ime_engine_free(engine); }
};

// One engine serves the whole suite, while each test gets a new session, host client and fake
// engine. The fake carries input assets made from the real engine, so segmentation is real and no
// query needs the real engine. start() hands the fake to the session, h.peer puts the keys in
// place without key strokes, and markCurrentComposition writes the result to h.client.
class ChineseMarkedText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without the folder engine_ stays null. SetUp looks for the same file and skips each test
    // before it touches the engine.
    if (!std::filesystem::exists(kZhFolder / "zh.imlx")) return;
    engine_.reset(ime_engine_new((kZhFolder / "zh.imlx").c_str()));
  }
  static void TearDownTestSuite() { engine_.reset(); }

  void SetUp() override {
    if (!std::filesystem::exists(kZhFolder / "zh.imlx")) GTEST_SKIP() << "the zh folder was not built";
    // SetUpTestSuite does not check its result, so an engine that failed to open is reported here,
    // in each test.
    ASSERT_TRUE(engine_) << ime_last_error();
    auto assets = ChineseInputAssets::fromEngine(engine_.get(), 0);
    ASSERT_TRUE(assets) << assets.error().detail;
    fake->assets = *assets;
    h.client->setText("ab");
  }

  void start(std::int64_t layout = 0) {
    auto settings = SessionSettings::factory(Language::zh);
    settings.zhLayoutMode = layout;
    h.start(Language::zh, fake, settings);
  }

  struct Case {
    std::string keys;
    std::int64_t layout;
    std::string marked;
  };

  // Each composition alone, then the keys left after a chosen word.
  void expectMarked(std::span<const Case> cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.keys);
      start(c.layout);
      h.peer.setComposing(c.keys);
      ASSERT_TRUE(h.session->markCurrentComposition(true));
      EXPECT_EQ(h.client->markedText(), c.marked);
    }
    // The loop leaves the last case's layout in force, so this starts again with layout 0. The
    // remaining keys "hao" are a single syllable and read the same segmented or as typed, which
    // lets both callers share this expectation.
    start();
    h.peer.addChineseSegment(engineCandidate("你"), "ni");
    h.peer.setComposing("hao");
    ASSERT_TRUE(h.session->markCurrentComposition(true));
    EXPECT_EQ(h.client->markedText(), "你hao");
  }

  // Static, so that it is opened once. It is released in TearDownTestSuite, after the last fixture
  // has let go of its session and assets.
  static inline std::unique_ptr<ImeEngine, EngineDeleter> engine_;
  SessionHarness h;
  std::shared_ptr<FakeCandidateEngine> fake = std::make_shared<FakeCandidateEngine>();
};

TEST_F(ChineseMarkedText, ShowsTheKeysSegmentedAfterTheChosenWords) {
  // In layout 1 the keys are keypad digits: 9-4-6-6-4 stands for z-h-o-n-g, a single syllable with
  // no separator to show.
  const Case cases[] = {
      {"nihao", 0, "ni'hao"},
      {"zhongguoren", 0, "zhong'guo'ren"},
      {"94664", 1, "zhong"},
  };
  expectMarked(cases);
}

// Such a host commits the marked text as it shows it when its focus moves:
// it shows what the composition commits as typed, in every layout.
TEST_F(ChineseMarkedText, AHostThatCommitsTheMarkedTextItselfIsShownTheKeysAsTyped) {
  const Case cases[] = {
      {"nihao", 0, "nihao"},
      {"zhongguoren", 0, "zhongguoren"},
      {"94664", 1, "94664"},
  };
  h.client->commitsMarkedText = true;
  expectMarked(cases);
}

TEST_F(ChineseMarkedText, AssetsThatCannotComposeMarkNothing) {
  start();
  // Closed only after the session started, so the session meets unusable assets with a composition
  // still to mark. The result must be false with no write at all, not a fallback to the plain
  // keys.
  fake->assets->close();
  h.peer.setComposing("nihao");
  EXPECT_FALSE(h.session->markCurrentComposition(true));
  EXPECT_EQ(h.client->markedWrites, 0);
}

TEST_F(ChineseMarkedText, NewAssetsDuringTheCompositionMarkNothing) {
  // Other assets arrive while the keys are composed.
  auto replacement = ChineseInputAssets::fromEngine(engine_.get(), 0);
  ASSERT_TRUE(replacement);
  struct SwappingEngine : FakeCandidateEngine {
    std::shared_ptr<ChineseInputAssets> next;
    mutable int asked = 0;
    std::shared_ptr<ChineseInputAssets> chineseInputAssets() const override {
      // The first call gets the original assets and each later one the replacement, so the assets
      // change between two looks within the session's work. The counter is mutable because the
      // overridden method is const.
      return ++asked == 1 ? assets : next;
    }
  };
  auto swapping = std::make_shared<SwappingEngine>();
  swapping->assets = fake->assets;
  swapping->next = *replacement;
  h.start(Language::zh, swapping);
  h.peer.setComposing("nihao");
  EXPECT_FALSE(h.session->markCurrentComposition(true));
  EXPECT_EQ(h.client->markedWrites, 0);
}

}  // namespace
}  // namespace tolv::core
