/*
 * Checks, on hand-built readings and without an engine, how the leading reading is chosen when
 * keys may have been swapped or mistyped. literal_reading() settles which unswapped reading
 * represents the keys, and gate_readings() weighs such a reading against the best swapped one.
 * Each function is tested alone through a table of cases, with rank scores placed on or near the
 * margins where the decision turns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/realtime_product/product_selection.h"
#include "engine/zh_realtime/word_arc.h"

namespace ime::realtime_product {
namespace {

using zh_realtime::kCorrectedFlag;
using zh_realtime::kCrossLeftFlag;
using zh_realtime::kInexactFlag;
using zh_realtime::kSwappedFlag;

// Sets just the fields these cases vary. first_index goes into the origin and serves as the
// tie-break: at equal rank, the reading with index 0 beats the one with index 1.
Explanation reading(const char* word, double rank, std::uint8_t flags, std::size_t first_index) {
  Explanation e;
  e.candidate.w = word;
  e.origin = WholeOrigin{first_index};
  e.rank_score = rank;
  e.flags = flags;
  return e;
}

TEST(SwapGate, LetsASwapLeadOnlyPastItsMargin) {
  enum Lead { kNone, kLiteral, kSwap };
  struct Case {
    const char* name;
    std::optional<Explanation> literal;
    std::optional<Explanation> swapped;
    Lead lead;
    bool alternate;
    std::uint8_t admission;
  };
  // The margin is inclusive: against a literal at -6.0 a swap at -3.0 leads, while nextafter gives
  // the closest double below -3.0 and fails. With kCrossLeftFlag the margin halves, so -4.5 is
  // enough and -4.6 is not.
  const Case cases[] = {
      {"nothing", std::nullopt, std::nullopt, kNone, false, 0},
      {"no swapped reading close enough", reading("来", -6.0, 0, 0), std::nullopt, kLiteral, false, 0},
      {"only swapped readings", std::nullopt, reading("俩", -6.0, kSwappedFlag, 0), kSwap, false, 2},
      {"exactly 3.0 above", reading("来", -6.0, 0, 0), reading("俩", -3.0, kSwappedFlag, 1), kSwap, false, 2},
      {"just under 3.0 above", reading("来", -6.0, 0, 0),
       reading("俩", std::nextafter(-3.0, -4.0), kSwappedFlag, 1), kLiteral, true, 0},
      {"across syllables 1.5 is enough", reading("来", -6.0, 0, 0),
       reading("俩", -4.5, kSwappedFlag | kCrossLeftFlag, 1), kSwap, false, 2},
      {"across syllables 1.4 is not", reading("来", -6.0, 0, 0),
       reading("俩", -4.6, kSwappedFlag | kCrossLeftFlag, 1), kLiteral, true, 0},
      // An inexact literal leaves no margin: on equal rank the explanation
      // order decides, and the literal wins a complete tie.
      {"inexact literal, swap earlier", reading("来", -6.0, kInexactFlag, 1),
       reading("俩", -6.0, kSwappedFlag, 0), kSwap, false, 2},
      {"inexact literal, swap later", reading("来", -6.0, kInexactFlag, 0),
       reading("俩", -6.0, kSwappedFlag, 1), kLiteral, false, 2},
      {"inexact literal, complete tie", reading("来", -6.0, kInexactFlag, 0),
       reading("俩", -6.0, kSwappedFlag, 0), kLiteral, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProductSelection selection = gate_readings(c.literal, c.swapped);
    switch (c.lead) {
      case kNone:
        EXPECT_FALSE(selection.selected);
        break;
      case kLiteral:
        // Fatal, so that an empty selection ends the test before it is dereferenced.
        ASSERT_TRUE(selection.selected);
        EXPECT_EQ(selection.selected->candidate.w, "来");
        break;
      case kSwap:
        ASSERT_TRUE(selection.selected);
        EXPECT_EQ(selection.selected->candidate.w, "俩");
        break;
    }
    // An alternate is expected only where the margin held a swap back. A swap that loses to an
    // inexact literal on order is not kept as one.
    EXPECT_EQ(selection.alternate.has_value(), c.alternate);
    if (c.alternate) {
      EXPECT_EQ(selection.alternate->candidate.w, "俩");
    }
    // Admission does not simply say that the swap led: it is also 2 when an inexact literal wins
    // the tie, and 0 when the margin decides for the literal.
    EXPECT_EQ(selection.admission, c.admission);
    EXPECT_FALSE(selection.exclude_edited);
    EXPECT_TRUE(selection.anchors.empty());
  }
}

TEST(SwapGate, ACorrectedTypoNeverLeadsOverTheKeysAsTypedWithoutAnAbbreviation) {
  // A correction carries the inexact flag as well, so kInexactFlag alone marks the abbreviations
  // in the cases below.
  constexpr std::uint8_t kTypo = kCorrectedFlag | kInexactFlag;
  struct Case {
    const char* name;
    std::optional<Explanation> best;      // the best unswapped reading
    std::optional<Explanation> as_typed;  // the best with nothing corrected
    const char* literal;                  // the word the gate weighs, or none
  };
  // An exact reading of the typed keys wins at any distance: 额度 at -13.5 beats a correction at
  // -8.3. An abbreviation must be less than 3.0 behind: -19.0 against -16.0 is exactly 3.0 and
  // loses, -19.7 against -18.8 is 0.9 and wins.
  const Case cases[] = {
      {"nothing", std::nullopt, std::nullopt, nullptr},
      {"the best corrects nothing", reading("额度", -13.5, 0, 0), std::nullopt, "额度"},
      {"only a correction", reading("你", -10.0, kTypo, 0), std::nullopt, "你"},
      {"the keys as typed, far below", reading("的", -8.3, kTypo, 0), reading("额度", -13.5, 0, 1), "额度"},
      {"an abbreviation 3.0 below", reading("拉大", -16.0, kTypo, 0),
       reading("阿拉丁", -19.0, kInexactFlag, 1), "拉大"},
      {"an abbreviation less than 3.0 below", reading("拉大", -18.8, kTypo, 0),
       reading("阿拉丁", -19.7, kInexactFlag, 1), "阿拉丁"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Explanation> literal = literal_reading(c.best, c.as_typed);
    // Once this holds, a present literal means that c.literal is not null, so the comparison below
    // never reads a null pointer.
    ASSERT_EQ(literal.has_value(), c.literal != nullptr);
    if (literal) {
      EXPECT_EQ(literal->candidate.w, c.literal);
    }
  }
}

}  // namespace
}  // namespace ime::realtime_product
