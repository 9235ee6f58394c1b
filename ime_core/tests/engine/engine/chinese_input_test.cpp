/*
 * Checks how a Chinese engine gets the assets that cut typed pinyin into syllables. They are
 * either derived from the lexicon's counts and reading shares at first use, then shared by every
 * copy of the engine, or installed ready-made, which replaces the derived ones. Installing works
 * only while the engine's assets are unshared, after the pack load has recorded a parent, and when
 * that parent equals the one the assets carry. Composition then uses the assets in the slot, and a
 * last step recomposes raw spans typed as layout keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chinese/zh_composition/composition_json.h"
#include "chinese/zh_input_preview/chinese_input_assets.h"
#include "chinese/zh_input_preview/input_assets_fixture.h"
#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/engine/open_engine.h"

namespace ime::engine {
namespace {

using zh_input_preview::ChineseInputAssets;

// A Chinese folder with a version-5 lexicon: 行 reads xing a quarter of the
// time and hang otherwise; every other word has one reading.
class ChineseInputSlot : public ::testing::Test {
 protected:
  void SetUp() override {
    tolv::tools::LexiconSource source;
    source.version = 5;
    source.lang = "zh";
    source.words = {{"先", 900}, {"西", 300}, {"安", 100}, {"西安", 60}, {"行", 10}};
    source.bigrams = {{"西", "安", 1'000'000'000}};
    const Sha256Digest parent = testing::fixture_parent();
    // The lexicon takes the digest that the fixture's own assets name as their parent; without
    // this match every install below would be refused.
    std::copy(parent.begin(), parent.end(), source.source_identity.begin());
    ASSERT_TRUE(tolv::tools::write_lexicon_file(folder_.lexicon_path("zh"), source).ok());
    folder_.write("zh_translit.tsv", "先\txian\n西\txi\n安\tan\n西安\txi'an\n行\txing\n行\thang\n");
    // The shares of 行 are 1 and 3 out of 4, which divide its count of 10 into 2.5 and 7.5.
    folder_.write("zh_reading.tsv", "行\txing\t1\n行\thang\t3\n");
    // A probability lexicon opens only with the table its training text
    // was segmented by.
    folder_.write("zh_segmentation.tsv", "先\t900\n西\t300\n安\t100\n西安\t60\n行\t10\n");
  }

  Engine open() {
    auto opened = open_engine(folder_.lexicon_path("zh"), 0);
    EXPECT_TRUE(opened.ok()) << opened.error().message;
    return std::move(opened->engine);
  }

  // Writes each span as kind:start-end:text with an exclusive end, so xian typed alone gives
  // "syllable:0-4:xian".
  static std::vector<std::string> spans(const zh_composition::ZhComposition& composition) {
    std::vector<std::string> out;
    for (const auto& span : composition.spans) {
      out.push_back(std::string(zh_composition::span_kind_name(span.kind)) + ":" +
                    std::to_string(span.start) + "-" + std::to_string(span.end) + ":" + span.text);
    }
    return out;
  }

  testing::LanguageFolder folder_;
};

TEST_F(ChineseInputSlot, DerivesSyllablePriorsFromWordCountsAndReadingShares) {
  const Engine engine = open();
  const auto assets = engine.prepare_chinese_input_controlled(nullptr);
  ASSERT_TRUE(assets.ok()) << assets.error().message;
  const pinyin::SyllableTable& table = *(*assets)->table();
  const auto prior = [&](std::string_view syllable) {
    // The id is dereferenced unchecked, so only syllables of the table may be asked for.
    return (*assets)->prior().syllable_priors.at(*table.sid_of(syllable));
  };
  // Masses: xian 900, xi 300 + 60, an 100 + 60, xing 10/4, hang 30/4; 1430 in all.
  EXPECT_DOUBLE_EQ(prior("xian"), std::log(900.0 / 1430));
  // A word gives its whole count to each of its syllables. 西安 adds 60 to xi and 60 to an, which is
  // why the total is 1430 although the word counts add up to 1370.
  EXPECT_DOUBLE_EQ(prior("xi"), std::log(360.0 / 1430));
  EXPECT_DOUBLE_EQ(prior("an"), std::log(160.0 / 1430));
  EXPECT_DOUBLE_EQ(prior("xing"), std::log(2.5 / 1430));
  EXPECT_DOUBLE_EQ(prior("hang"), std::log(7.5 / 1430));
  // An unused syllable gets a small floor and not a mass of 0, whose logarithm would be minus
  // infinity.
  EXPECT_DOUBLE_EQ(prior("zhuang"), std::log(1e-12)) << "no reading uses it";
  EXPECT_EQ((*assets)->parent(), testing::fixture_parent());
  // Compares pointers: the priors are indexed by syllable id, so the ids must come from one and
  // the same table.
  EXPECT_EQ((*assets)->table(), engine.assets().zh->table) << "the engine's own table";

  const auto again = engine.prepare_chinese_input_controlled(nullptr);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->get(), assets->get()) << "prepared once, shared after";
  // A copy made after the preparation still sees the prepared object, since the slot belongs to
  // the shared assets and not to one engine value.
  Engine view = engine;
  EXPECT_EQ(view.prepare_chinese_input_controlled(nullptr)->get(), assets->get()) << "views share the slot";
}

TEST_F(ChineseInputSlot, PreparationNeedsAChineseEngineAndStopsWhenCancelled) {
  ImeQueryToken token;
  token.cancel();
  // The engine is a proper Chinese one that has prepared nothing yet, so the cancelled token alone
  // causes the error.
  EXPECT_EQ(open().prepare_chinese_input_controlled(&token).error().message, "cancelled");
  testing::LanguageFolder latin;
  const Engine other = latin.shell("latin", {{"word", 1}});
  EXPECT_EQ(other.prepare_chinese_input_controlled(nullptr).error().message,
            "Chinese input assets require a Chinese engine");
}

TEST_F(ChineseInputSlot, TheOpenRecordsTheLexiconAsTheParent) {
  Engine engine = open();
  EXPECT_EQ(engine.assets().zh->input_parent_identity, testing::fixture_parent());
  // This copy is never read; it exists to make the assets shared and has to live through the next
  // call.
  const Engine sharing = engine;
  EXPECT_EQ(engine.finish_chinese_input_pack_load().error().message,
            "engine assets are shared; finish asset loading before sharing");
}

TEST_F(ChineseInputSlot, InstalledAssetsReplaceTheDerivedOnes) {
  Engine engine = open();
  // Fills the slot with derived assets first, so the install below has something to replace.
  ASSERT_TRUE(engine.prepare_chinese_input_controlled(nullptr).ok());
  // By the derived priors alone, xian has log(900 / 1430) = -0.46 while xi and an together have
  // -1.38 - 2.19 = -3.57, so one syllable wins.
  EXPECT_EQ(spans(engine.zh_compose_input_controlled("xian", 0, 0, nullptr).value()),
            std::vector<std::string>{"syllable:0-4:xian"});

  // Assets of the same lexicon in which xi and an far outweigh xian.
  const auto installed = std::make_shared<const ChineseInputAssets>(
      testing::assets_of(testing::syllable_priors({{"xi", -0.1}, {"an", -0.1}, {"xian", -9}})));
  ASSERT_TRUE(engine.install_chinese_input_assets(installed).ok());
  EXPECT_EQ(engine.prepare_chinese_input_controlled(nullptr)->get(), installed.get());
  // The engine's table changes along with the assets, which keeps their syllable ids in agreement.
  EXPECT_EQ(engine.assets().zh->table, installed->table());
  // Now xi and an add up to -0.2 against -9 for xian, and the same keys split in two.
  EXPECT_EQ(spans(engine.zh_compose_input_controlled("xian", 0, 0, nullptr).value()),
            (std::vector<std::string>{"syllable:0-2:xi", "syllable:2-4:an"}));
  ASSERT_TRUE(engine.install_chinese_input_assets(installed).ok()) << "installing again replaces";
}

TEST_F(ChineseInputSlot, InstallRefusesAssetsThatDoNotBelong) {
  const auto assets_with_parent = [](std::optional<Sha256Digest> parent) {
    return std::make_shared<const ChineseInputAssets>(
        testing::assets_of(testing::syllable_priors({}), parent));
  };
  Sha256Digest other_parent = testing::fixture_parent();
  // Flips a single bit in the middle of the digest, so a comparison of only its first bytes would
  // not notice the difference.
  other_parent[5] ^= 1;

  Engine engine = open();
  EXPECT_EQ(engine.install_chinese_input_assets(assets_with_parent(other_parent)).error().message,
            "Chinese input asset parent does not match the engine");
  EXPECT_EQ(engine.install_chinese_input_assets(assets_with_parent(std::nullopt)).error().message,
            "Chinese input asset parent does not match the engine");
  {
    // The parent matches here, so sharing is the only ground for the refusal. The block ends the
    // copy's life, and the engine is unshared again after it.
    const Engine sharing = engine;
    EXPECT_EQ(
        engine.install_chinese_input_assets(assets_with_parent(testing::fixture_parent())).error().message,
        "engine assets are shared; finish asset loading before sharing");
  }

  // A shell never finished its pack load, so it has no recorded parent.
  auto lexicon = format::Lexicon::open(folder_.lexicon_path("zh"));
  ASSERT_TRUE(lexicon.ok());
  Engine unfinished = Engine::shell(std::move(*lexicon), true);
  EXPECT_EQ(
      unfinished.install_chinese_input_assets(assets_with_parent(testing::fixture_parent())).error().message,
      "Chinese input base dependencies changed after the completed pack load");

  // An engine whose lexicon is not version 5 is no parent of any assets.
  testing::LanguageFolder v3;
  Engine count_engine = v3.shell("zh", {{"先", 1}});
  EXPECT_EQ(count_engine.install_chinese_input_assets(assets_with_parent(testing::fixture_parent()))
                .error()
                .message,
            "Chinese input asset parent does not match the engine");
  // Nothing in this test prepares assets, because a preparation would fill the slot and hide
  // whether a refused install had left something behind.
  EXPECT_FALSE(engine.assets().zh->input_assets.get()) << "nothing changed on a refusal";
}

TEST_F(ChineseInputSlot, ComposesWithTheRecallSwitchesOfTheEngine) {
  Engine engine = open();
  engine.set_recall_flags(0x3ff);
  // Nine characters are the length of "corrected", so only the kind of the first span is compared
  // and not its range or text.
  EXPECT_EQ(spans(engine.zh_compose_input_controlled("xain", 0, 0, nullptr).value()).front().substr(0, 9),
            "corrected")
      << "fuzzy and edit on: typos are corrected";
  engine.set_recall_flags(0x3ff & ~0x2u);
  EXPECT_NE(spans(engine.zh_compose_input_controlled("xain", 0, 0, nullptr).value()).front().substr(0, 9),
            "corrected");
  // Starts again from the full mask, so bit 0x2 is back on and only 0x1 is off. Either bit missing
  // is enough to stop corrections.
  engine.set_recall_flags(0x3ff & ~0x1u);
  EXPECT_NE(spans(engine.zh_compose_input_controlled("xain", 0, 0, nullptr).value()).front().substr(0, 9),
            "corrected");

  testing::LanguageFolder latin;
  const Engine other = latin.shell("latin", {{"word", 1}});
  // An engine of another language still answers: letters stay raw and the apostrophe becomes a
  // separator, with no error.
  EXPECT_EQ(spans(other.zh_compose_input_controlled("xi'an", 0, 0, nullptr).value()),
            (std::vector<std::string>{"raw:0-2:xi", "separator:2-3:'", "raw:3-5:an"}));
}

TEST_F(ChineseInputSlot, CompletingRecomposesRawSpansOfLayoutKeys) {
  const Engine engine = open();
  zh_composition::ZhComposition composition{"2a94'", {}};
  // The spans meet without gaps and cover all five keys: 0-2, 2-4 and 4-5.
  composition.spans = {{"2a", 0, 2, zh_composition::SpanKind::kRaw},
                       {"94", 2, 4, zh_composition::SpanKind::kRaw},
                       {"'", 4, 5, zh_composition::SpanKind::kSeparator}};
  const auto completed = engine.complete_input_composition(composition, 1, 0, nullptr);
  ASSERT_TRUE(completed.ok()) << completed.error().message;
  EXPECT_EQ(completed->keys, "2a94'");
  // Only the text and kind of a recomposed span change. It keeps the range 2-4 of the typed keys,
  // and a raw span that gives no syllable stays as it was.
  EXPECT_EQ(spans(*completed),
            (std::vector<std::string>{"raw:0-2:2a", "syllable:2-4:xi", "separator:4-5:'"}));

  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(engine.complete_input_composition(composition, 1, 0, &token).error().message, "cancelled");
  // Keys that cannot be recomposed are no failure: the call succeeds and hands the composition
  // back with the same spans.
  const auto untouched = engine.complete_input_composition(
      {"af", {{"af", 0, 2, zh_composition::SpanKind::kRaw}}}, 2, 0, nullptr);
  ASSERT_TRUE(untouched.ok());
  EXPECT_EQ(spans(*untouched), std::vector<std::string>{"raw:0-2:af"}) << "f is no shared-letter key";
}

}  // namespace
}  // namespace ime::engine
