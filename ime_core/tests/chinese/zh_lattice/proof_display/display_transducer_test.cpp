/*
 * Checks leftmost-longest rewriting of text done in two ways. whole takes the text in one call,
 * while push and finish take it in pieces, with the undecided tail kept in a buffer that the
 * caller owns and passes each time. Hand-worked cases use the small table of the fixture, and a
 * random test holds both ways against each other on a larger one. The same calls accept a null
 * transducer, which copies text, and a token that cancels them.
 */
#include "chinese/zh_lattice/proof_display/display_transducer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/utf8.h"

namespace ime::zh_lattice::proof_display {
namespace {

// A is a key and also the start of the key AB, so a lone A stays undecided until more text or the
// end arrives. The table is declared before the transducer because members are initialised in that
// order and create takes the table's address.
class DisplayTransducerTest : public ::testing::Test {
 protected:
  ZhS2T table_ = ZhS2T::parse("A\tX\nAB\tY\n").table;
  DisplayTransducer transducer_ = *DisplayTransducer::create(&table_);
};

TEST_F(DisplayTransducerTest, WholeRewritesLeftmostLongestKeys) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // In ABA the key AB beats A at the start and gives Y, then the last A gives X. In AAB the first
  // A is followed by another A, so it becomes X before AB becomes Y.
  const Case cases[] = {
      {"longest key first", "ABA", "YX"},
      {"unmatched scalars are copied", "CAB\xE4\xB8\xAD", "CY\xE4\xB8\xAD"},
      {"empty text", "", ""},
      {"single key", "A", "X"},
      {"repeated keys", "AAB", "XY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = DisplayTransducer::whole(&transducer_, c.text, nullptr);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, c.expected);
  }
}

TEST_F(DisplayTransducerTest, PushHoldsBackWhatALongerKeyMayStillExtend) {
  PendingBuffer pending;
  EXPECT_EQ(*DisplayTransducer::push(&transducer_, pending, "A", nullptr), "");
  EXPECT_EQ(pending, U"A");
  EXPECT_EQ(*DisplayTransducer::finish(&transducer_, pending, nullptr), "X");
  EXPECT_EQ(pending, U"A") << "finish leaves the caller's buffer alone";
  // The A is still held after finish, so this B completes AB and yields Y, not X and B.
  EXPECT_EQ(*DisplayTransducer::push(&transducer_, pending, "B", nullptr), "Y");
  EXPECT_TRUE(pending.empty());
}

TEST_F(DisplayTransducerTest, StreamingPiecesEqualsRewritingTheWholeText) {
  // 台 -> 臺, 台湾 -> 臺灣, 台湾人 -> T, 人 -> 亻, Q -> 中
  const ZhS2T table = ZhS2T::parse(
                          "\xE5\x8F\xB0\t\xE8\x87\xBA\n"
                          "\xE5\x8F\xB0\xE6\xB9\xBE\t\xE8\x87\xBA\xE7\x81\xA3\n"
                          "\xE5\x8F\xB0\xE6\xB9\xBE\xE4\xBA\xBA\tT\n"
                          "\xE4\xBA\xBA\t\xE4\xBA\xBB\n"
                          "Q\t\xE4\xB8\xAD\n")
                          .table;
  const auto transducer = *DisplayTransducer::create(&table);
  // Key length counts scalars, not bytes: the longest key here has three scalars in nine bytes.
  ASSERT_EQ(transducer.max_key_chars(), 3u);
  const char32_t alphabet[] = {0x53F0, 0x6E7E, 0x4EBA, U'Q', U'z'};
  // The seed is fixed, so a failing trial comes back with the same text and the same cuts.
  std::mt19937 rng(7104);
  for (int trial = 0; trial < 3000; ++trial) {
    std::string text;
    // Pieces may be empty: the first one when no scalar is drawn, the last one when a cut follows
    // the final scalar. Empty pushes are covered that way.
    std::vector<std::string> pieces(1);
    for (int n = static_cast<int>(rng() % 12); n > 0; --n) {
      std::string scalar;
      utf8::append(scalar, alphabet[rng() % 5]);
      text += scalar;
      pieces.back() += scalar;
      if (rng() % 3 == 0) pieces.emplace_back();
    }
    PendingBuffer pending;
    std::string streamed;
    for (const std::string& piece : pieces) {
      streamed += *DisplayTransducer::push(&transducer, pending, piece, nullptr);
      // Only the beginning of a longer key is worth holding, so with keys of up to three scalars
      // at most two may wait.
      ASSERT_LT(pending.size(), transducer.max_key_chars());
    }
    streamed += *DisplayTransducer::finish(&transducer, pending, nullptr);
    ASSERT_EQ(streamed, *DisplayTransducer::whole(&transducer, text, nullptr)) << text;
  }
  EXPECT_EQ(*DisplayTransducer::whole(&transducer, "\xE5\x8F\xB0\xE6\xB9\xBE\xE4\xBA\xBA\xE4\xBA\xBA", nullptr),
            "T\xE4\xBA\xBB");
  // The exclamation mark rules out the three-scalar key, so the two-scalar key applies and the
  // mark is copied.
  EXPECT_EQ(*DisplayTransducer::whole(&transducer, "\xE5\x8F\xB0\xE6\xB9\xBE!", nullptr),
            "\xE8\x87\xBA\xE7\x81\xA3!");
}

TEST(DisplayTransducer, WithoutATableTextPassesThrough) {
  // A line without a tab gives no entry, and create refuses the empty table just as it refuses a
  // null one.
  const ZhS2T empty = ZhS2T::parse("no tab here\n").table;
  EXPECT_FALSE(DisplayTransducer::create(&empty).has_value());
  EXPECT_FALSE(DisplayTransducer::create(nullptr).has_value());
  PendingBuffer pending;
  EXPECT_EQ(*DisplayTransducer::whole(nullptr, "AB\xE4\xB8\xAD", nullptr), "AB\xE4\xB8\xAD");
  EXPECT_EQ(*DisplayTransducer::push(nullptr, pending, "AB", nullptr), "AB");
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(*DisplayTransducer::finish(nullptr, pending, nullptr), "");
}

TEST_F(DisplayTransducerTest, ASetTokenCancelsEveryOperation) {
  ImeQueryToken token;
  token.cancel();
  PendingBuffer pending = U"A";
  std::string out;
  // The token counts for the null transducer too, although that one would only copy.
  for (const DisplayTransducer* t : std::initializer_list<const DisplayTransducer*>{&transducer_, nullptr}) {
    EXPECT_EQ(DisplayTransducer::push(t, pending, "AB", &token).error().message, "cancelled");
    EXPECT_EQ(DisplayTransducer::finish(t, pending, &token).error().message, "cancelled");
    EXPECT_EQ(DisplayTransducer::whole(t, "AB", &token).error().message, "cancelled");
  }
  EXPECT_EQ(transducer_.emit_one(pending, out, &token).error().message, "cancelled");
  // None of the cancelled calls has touched the buffer, not even the pushes of AB.
  EXPECT_EQ(pending, U"A");
}

}  // namespace
}  // namespace ime::zh_lattice::proof_display
