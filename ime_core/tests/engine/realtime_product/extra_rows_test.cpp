/*
 * Tests three sources of candidate rows beside the decoder's own: the raw keys, words found by the
 * initials of their syllables, and hits from loaded overlays. The abbreviation and overlay groups
 * each build a small engine in a temporary folder, turn the keys into an input graph and pass both
 * to the function under test. They check order, scores, block lists and display conversion, and
 * that a cancelled token gives an error and no rows. Files have to be written and loaded before
 * the rows are asked for.
 */
#include "engine/realtime_product/extra_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chinese/pinyin/keys.h"
#include "data/format/lexicon_layout.h"
#include "engine/engine/engine_fixture.h"
#include "lexicon_writer.h"

namespace ime::realtime_product {
namespace {

using engine::Engine;
using testing::LanguageFolder;
using zh_lattice::ZhCand;
using zh_lattice::ZhS2T;
using zh_lattice::proof_display::DisplayTransducer;

ZhAnalysisRequest request(std::string keys, std::uint32_t layout = pinyin::kLayoutFull) {
  ZhAnalysisRequest r;
  r.keys = std::move(keys);
  r.layout = layout;
  r.desired_count = 5;
  return r;
}

std::vector<std::string> words(const std::vector<ZhCand>& rows) {
  std::vector<std::string> out;
  for (const ZhCand& row : rows) out.push_back(row.w);
  return out;
}

TEST(RawAction, OffersTheKeysOnlyOnTheFullKeyboard) {
  struct Case {
    const char* name;
    std::uint32_t layout;
    bool characters_only;
    bool offered;
  };
  const Case cases[] = {
      {"full keyboard", pinyin::kLayoutFull, false, true},
      {"keypad", pinyin::kLayoutT9, false, false},
      {"dual-letter keys", 2, false, false},
      {"characters only", pinyin::kLayoutFull, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The request holds the keys as typed, six with the apostrophe, while the text offered is the
    // five letters passed separately. The row therefore shows nihao but has to consume 6; a length
    // taken from the shown word would leave one key behind.
    ZhAnalysisRequest r = request("ni'hao", c.layout);
    r.characters_only = c.characters_only ? 1 : 0;
    const std::optional<ZhCand> row = raw_action("nihao", r);
    // Stops the case on a mismatch, so the code below reads the row only where one was both
    // expected and returned.
    ASSERT_EQ(row.has_value(), c.offered);
    if (!row) continue;
    EXPECT_EQ(row->w, "nihao");
    EXPECT_EQ(row->n, 6u) << "the row consumes the typed keys, apostrophe included";
    EXPECT_EQ(row->s, 0.0);
    EXPECT_FALSE(row->p || row->t);
  }
}

// Abbreviation codes of a small lexicon. The codes of one key are listed
// against id order, so only the row sort can put them right.
class AbbreviationRows : public ::testing::Test {
 protected:
  AbbreviationRows() : engine_(make_engine(folder_.lexicon("zh", kWords))) {}

  // The equal counts of 中国 and 中关 force a tie that only the id can settle, and the zero of 造
  // exercises the floor under a share.
  static inline const std::vector<tolv::tools::WordValue> kWords = {
      {"中国", 40}, {"中关", 40}, {"增高", 50}, {"战鼓", 2}, {"造", 0}};

  Engine make_engine(format::Lexicon lexicon) {
    Engine engine = Engine::create(std::move(lexicon));
    // A reading that starts with a semicolon is an initials code; 中国 has a full reading as well,
    // which must not give it a second row. EXPECT is used because the ASSERT macros return from
    // the function without a value and would not compile here.
    EXPECT_TRUE(
        engine
            .load_translit(folder_.write("zh_translit.tsv",
                                         "中国\tzhong'guo\n战鼓\t;zg\n中国\t;zg\n中关\t;zg\n增高\t;zg\n"
                                         "造\t;z\n"))
            .ok());
    return engine;
  }

  // The 7 is the number of keys a row is to consume. It is passed in apart from the graph and
  // differs from the length of zg on purpose, so a row that measured the keys itself would be
  // caught.
  Result<std::vector<ZhCand>> rows(const Engine& engine, std::string_view keys,
                                   const DisplayTransducer* traditional = nullptr,
                                   const ImeQueryToken* token = nullptr) {
    const auto graph = engine.zh_input_graph_controlled(keys, pinyin::kLayoutFull, 0, nullptr);
    EXPECT_TRUE(graph.ok() && *graph);
    return abbrev(engine, **graph, 7, traditional, token);
  }

  // Equals the share times e^-3.5, about 0.0302. A word with 40 of 132 counts has share 0.303 and
  // scores about 0.00915.
  double expected_score(double share) { return std::exp(std::log(share) - 3.5); }

  // Has to stay above engine_: members are initialised in this order, and the engine is made from
  // files written to the folder.
  LanguageFolder folder_;
  Engine engine_;
};

TEST_F(AbbreviationRows, RanksExactInitialsByCountThenId) {
  auto found = rows(engine_, "zg");
  ASSERT_TRUE(found.ok()) << found.error().message;
  EXPECT_EQ(words(*found), (std::vector<std::string>{"增高", "中关", "中国", "战鼓"}));
  // The unigram total of kWords is 132; 造 adds nothing to it.
  const double total = 40 + 40 + 50 + 2;
  for (const ZhCand& row : *found) {
    EXPECT_EQ(row.n, 7u);
    EXPECT_FALSE(row.p || row.t);
  }
  EXPECT_NEAR((*found)[1].s, expected_score(40 / total), 1e-15);
  EXPECT_NEAR((*found)[3].s, expected_score(2 / total), 1e-15);
}

TEST_F(AbbreviationRows, FallsBackToTheBestWordsWhoseInitialsContinueTheKeys) {
  // Seventeen words under ";zgr" and none exactly on it; the least frequent
  // one misses the cut of 16. One longer code is found by scanning.
  std::vector<tolv::tools::WordValue> counted;
  std::string translit;
  for (int i = 0; i < 17; ++i) {
    const std::string word = "词" + std::to_string(i + 10);
    // Counts run from 100 to 116 and codes from ;zgra to ;zgrq, so the order by count is the
    // reverse of the order by code.
    counted.push_back({word, static_cast<std::uint32_t>(100 + i)});
    translit += word + "\t;zgr" + static_cast<char>('a' + i) + "\n";
  }
  // Its code also continues zgr, but with a count of 3 it falls outside the best 16 until more
  // keys narrow the search.
  counted.push_back({"中国人民共和国", 3});
  translit += "中国人民共和国\t;zgrmghg\n";
  LanguageFolder folder;
  Engine engine = Engine::create(folder.lexicon("zh", counted));
  ASSERT_TRUE(engine.load_translit(folder.write("zh_translit.tsv", translit)).ok());

  auto found = rows(engine, "zgr");
  ASSERT_TRUE(found.ok()) << found.error().message;
  std::vector<std::string> expected;
  // Runs from 词26 with count 116 down to 词11 with count 101; 词10 with count 100 is the one cut.
  for (int i = 16; i > 0; --i) expected.push_back("词" + std::to_string(i + 10));
  EXPECT_EQ(words(*found), expected);

  found = rows(engine, "zgrmg");
  ASSERT_TRUE(found.ok()) << found.error().message;
  EXPECT_EQ(words(*found), std::vector<std::string>{"中国人民共和国"});
  // No code continues these keys. That is a successful empty answer, not an error.
  found = rows(engine, "zgrmm");
  ASSERT_TRUE(found.ok()) << found.error().message;
  EXPECT_TRUE(found->empty());
}

TEST_F(AbbreviationRows, LeavesOutBlockedWordsAndBlockedDisplayTexts) {
  // The two lists are set up to hit different texts: the engine's list names the stored word 增高,
  // the user's list names 中關, which exists only after conversion to traditional characters.
  ASSERT_TRUE(engine_.load_blocklist(folder_.write("zh_block.tsv", "增高\tblock_word\n")).ok());
  engine_.set_user(*user_model::UserModel::create(
      "zh", std::nullopt, folder_.write("user_block.tsv", "中關\tblock_word\n"), false, false));
  auto plain = rows(engine_, "zg");
  ASSERT_TRUE(plain.ok()) << plain.error().message;
  // 中关 is still here, because the user's entry is compared with the text that would be shown, and
  // without conversion that is the simplified form.
  EXPECT_EQ(words(*plain), (std::vector<std::string>{"中关", "中国", "战鼓"}));

  const ZhS2T table = ZhS2T::parse("关\t關\n国\t國\n").table;
  const std::optional<DisplayTransducer> traditional = DisplayTransducer::create(&table);
  auto shown = rows(engine_, "zg", &*traditional);
  ASSERT_TRUE(shown.ok()) << shown.error().message;
  // 中关 turns into 中關 and is now blocked, 中国 is shown as 中國, and 战鼓 has no character in the table
  // and stays as it is.
  EXPECT_EQ(words(*shown), (std::vector<std::string>{"中國", "战鼓"})) << "中關 is on the user's block list";
}

TEST_F(AbbreviationRows, CapsTheScoreAtOneAndFloorsTheShare) {
  // A lexicon that records no unigram total reads its counts as shares.
  tolv::tools::LexiconSource source;
  source.lang = "zh";
  source.words = kWords;
  auto bytes = tolv::tools::write_lexicon(source);
  ASSERT_TRUE(bytes.ok());
  // Zeroes the eight bytes of the stored unigram total in the finished file image.
  std::fill_n(bytes->begin() + format::kUniTotalAt, 8, 0);
  // Has to follow the edit, since the checksum must be taken over the changed bytes.
  tolv::tools::seal_checksum(*bytes);
  const auto path = folder_.write("zero.imlx", std::string(bytes->begin(), bytes->end()));
  auto lexicon = format::Lexicon::open(path);
  ASSERT_TRUE(lexicon.ok()) << lexicon.error().message();
  const Engine zero_total = make_engine(std::move(lexicon).value());

  auto found = rows(zero_total, "zg");
  ASSERT_TRUE(found.ok()) << found.error().message;
  ASSERT_EQ(found->size(), 4u);
  // 40 times 0.0302 is about 1.21, which the cap brings down to 1; a share of 2 gives about 0.06
  // and is left alone.
  EXPECT_EQ((*found)[1].s, 1.0) << "a share of 40";
  EXPECT_NEAR((*found)[3].s, expected_score(2), 1e-15) << "a share of 2 stays below the cap";

  // 造 has no count at all: its share is taken as 1e-12.
  found = rows(engine_, "z");
  ASSERT_TRUE(found.ok()) << found.error().message;
  ASSERT_EQ(words(*found), std::vector<std::string>{"造"});
  // The expected score is about 3e-14, so the tolerance has to be far smaller than the 1e-15 used
  // above, which would let an error of some 3 percent pass. Without the floor the logarithm of
  // zero would make the score exactly 0.
  EXPECT_NEAR((*found)[0].s, expected_score(1e-12), 1e-24);
  EXPECT_GT((*found)[0].s, 0.0);
}

TEST_F(AbbreviationRows, StopsOnACancelledToken) {
  ImeQueryToken token;
  token.cancel();
  auto found = rows(engine_, "zg", nullptr, &token);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().message, "cancelled");
}

// Hotwords and a word pack over a small Chinese engine.
class OverlayRows : public ::testing::Test {
 protected:
  OverlayRows() : engine_(folder_.shell("zh", {{"北京", 5}})) {
    // The weights 99999 and 100000 lie on either side of the limit between a weak and a strong
    // hit. 背景 and 贝京 share a weight so that their bytes must decide, and 北京大学 has by far the
    // largest weight yet matches only as a prefix.
    engine_.load_overlay("hotwords",
                         "背景\tbei jing\t99999\n"
                         "北境\tbei jing\t100000\n"
                         "北京大学\tbei jing da xue\t100000000\n"
                         "贝京\tbei jing\t99999\n");
    // A second overlay shows that hits from several are merged. 后景 and 後景 differ only until
    // conversion makes them the same text.
    engine_.load_overlay("pack", "北京\tbei jing\t5\n后景\thou jing\t5\n後景\thou jing\t4\n");
  }

  Result<std::vector<OverlayRow>> rows(const ZhAnalysisRequest& r,
                                       const DisplayTransducer* traditional = nullptr,
                                       const ImeQueryToken* token = nullptr) {
    const auto graph = engine_.zh_input_graph_controlled(r.keys, r.layout, 0, nullptr);
    EXPECT_TRUE(graph.ok() && *graph);
    return overlay_hits(engine_, **graph, r, traditional, token);
  }

  LanguageFolder folder_;
  Engine engine_;
};

TEST_F(OverlayRows, ClassesHitsByKindAndWeight) {
  auto found = rows(request("beijing"));
  ASSERT_TRUE(found.ok()) << found.error().message;
  struct Row {
    std::string word;
    OverlayClass overlay_class;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> got;
  for (const OverlayRow& row : *found) {
    got.push_back({row.candidate.w, row.overlay_class});
    // The prefix hit too consumes just the seven typed keys, although its own reading is longer.
    EXPECT_EQ(row.candidate.n, 7u);
    EXPECT_EQ(row.candidate.s, 0.0);
  }
  // Exact hits by weight, then by bytes; the prefix hit last whatever its weight.
  const std::vector<Row> expected = {{"北境", OverlayClass::kStrong},
                                     {"背景", OverlayClass::kWeak},
                                     {"贝京", OverlayClass::kWeak},
                                     {"北京", OverlayClass::kWeak},
                                     {"北京大学", OverlayClass::kPrefix}};
  EXPECT_EQ(got, expected);
}

TEST_F(OverlayRows, ShowsEachDisplayTextOnceAndSkipsBlockedWords) {
  auto plain = rows(request("houjing"));
  ASSERT_TRUE(plain.ok()) << plain.error().message;
  ASSERT_EQ(plain->size(), 2u);
  EXPECT_EQ((*plain)[0].candidate.w, "后景");
  EXPECT_EQ((*plain)[1].candidate.w, "後景");

  const ZhS2T table = ZhS2T::parse("后\t後\n").table;
  const std::optional<DisplayTransducer> traditional = DisplayTransducer::create(&table);
  auto shown = rows(request("houjing"), &*traditional);
  ASSERT_TRUE(shown.ok()) << shown.error().message;
  // 后景 is converted to 後景 and meets the word already spelled so; the two hits share one row.
  ASSERT_EQ(shown->size(), 1u);
  EXPECT_EQ((*shown)[0].candidate.w, "後景");

  ASSERT_TRUE(
      engine_.load_blocklist(folder_.write("zh_block.tsv", "北境\tblock_word\n贝京\tblock_word\n")).ok());
  auto unblocked = rows(request("beijing"));
  ASSERT_TRUE(unblocked.ok()) << unblocked.error().message;
  for (const OverlayRow& row : *unblocked) {
    EXPECT_NE(row.candidate.w, "北境");
    EXPECT_NE(row.candidate.w, "贝京");
  }
  // Five hits match beijing; blocking two leaves 背景, 北京 and the prefix hit 北京大学.
  EXPECT_EQ(unblocked->size(), 3u);
}

TEST_F(OverlayRows, OffersNothingForSeparatedKeysOrCharactersOnly) {
  // Each refusal is an empty list inside a successful result. The same letters without the
  // apostrophe do find rows, so the separator alone makes the difference.
  EXPECT_TRUE(rows(request("bei'jing"))->empty());
  ZhAnalysisRequest characters = request("beijing");
  characters.characters_only = 1;
  EXPECT_TRUE(rows(characters)->empty());
  ASSERT_TRUE(engine_.unload_overlay("hotwords") && engine_.unload_overlay("pack"));
  EXPECT_TRUE(rows(request("beijing"))->empty());
}

TEST_F(OverlayRows, MatchesKeypadDigits) {
  // keys_of turns beijing into 2345464; the graph and the request must both use the keypad layout
  // for the digits to be read as letters.
  auto found = rows(request(pinyin::keys_of("beijing", pinyin::kLayoutT9), pinyin::kLayoutT9));
  ASSERT_TRUE(found.ok()) << found.error().message;
  ASSERT_FALSE(found->empty());
  EXPECT_EQ(found->front().candidate.w, "北境");
  EXPECT_EQ(found->front().overlay_class, OverlayClass::kStrong);
}

TEST_F(OverlayRows, StopsOnACancelledToken) {
  ImeQueryToken token;
  token.cancel();
  auto found = rows(request("beijing"), nullptr, &token);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().message, "cancelled");
}

}  // namespace
}  // namespace ime::realtime_product
