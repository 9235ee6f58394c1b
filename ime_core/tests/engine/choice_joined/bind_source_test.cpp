/*
 * Tests the rule that decides whether a piece of the final keys may stand for a piece of an
 * earlier selection. Each test builds an EditedInput from the source text, the final text and the
 * edited stretches between them, then offers final and source pieces to bind_source. Source
 * offsets count from the start of their selection and are moved by the offset passed in.
 * CrossBindings carries state from call to call: it remembers which final crossed pair a source
 * pair has taken, so the order of calls matters in the crossed test.
 */
#include "engine/choice_joined/bind_source.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ime::choice_joined {
namespace {

using choice_receipt::OwnedInputPiece;
using zh_composition::CrossRole;
using zh_composition::InputPiece;
using zh_composition::SpanKind;

// The offsets are byte positions in the final keys. By default the piece is a plain syllable
// outside any crossed pair.
InputPiece final_piece(std::string text, std::size_t start, std::size_t end,
                       SpanKind kind = SpanKind::kSyllable, CrossRole role = CrossRole::kNone,
                       std::uint64_t cross = 0) {
  InputPiece piece;
  piece.text = std::make_shared<const std::string>(std::move(text));
  piece.raw_start = start;
  piece.raw_end = end;
  piece.kind = kind;
  piece.role = role;
  piece.cross = cross;
  return piece;
}

// The fields are filled in the struct's order, where the pair number and side come before the
// offsets, unlike the parameters here.
OwnedInputPiece source_piece(std::string text, std::uint64_t start, std::uint64_t end,
                             SpanKind kind = SpanKind::kSyllable, CrossRole role = CrossRole::kNone,
                             std::uint64_t cross = 0) {
  return {std::move(text), cross, role, start, end, 0, kind};
}

TEST(BindSource, AnUneditedPieceBindsTheSameSpellingOfTheSameKeys) {
  // The second selection consumed "ren" from offset 8 of the source.
  const EditedInput input{"zhongguoren", "zhongguoren", {}};
  // Its offsets start at 0 within its own selection; with the offset 8 passed below it covers [8,
  // 11) of the source text.
  const OwnedInputPiece ren = source_piece("ren", 0, 3);
  struct Case {
    const char* name;
    InputPiece piece;
    bool binds;
  };
  const Case cases[] = {
      {"the same keys and spelling", final_piece("ren", 8, 11), true},
      {"other keys", final_piece("ren", 7, 10), false},
      {"another spelling", final_piece("re", 8, 10), false},
      {"another kind", final_piece("ren", 8, 11, SpanKind::kCorrected), false},
  };
  for (const Case& c : cases) {
    CrossBindings bindings;
    EXPECT_EQ(bind_source(c.piece, ren, 8, 1, bindings, input), c.binds) << c.name;
    // Uncrossed pieces record nothing, whether they bind or not.
    EXPECT_TRUE(bindings.empty()) << c.name;
  }
}

TEST(BindSource, AnOpenSourceAcceptsAnAbbreviationButNotTheOtherWayRound) {
  const EditedInput input{"zhongg", "zhongg", {}};
  CrossBindings bindings;
  EXPECT_TRUE(bind_source(final_piece("g", 5, 6, SpanKind::kAbbreviated),
                          source_piece("g", 5, 6, SpanKind::kOpen), 0, 0, bindings, input));
  EXPECT_FALSE(bind_source(final_piece("g", 5, 6, SpanKind::kOpen),
                           source_piece("g", 5, 6, SpanKind::kAbbreviated), 0, 0, bindings, input));
}

// The source "guo" at [5, 8) was retyped as "'guo" at [5, 9) of the final
// keys; what follows moves by one byte.
TEST(BindSource, InAnEditedStretchOnlyApostrophesMayLieAroundThePiece) {
  // The edit reads as source [5, 8) replaced by final [5, 9). In the final keys the apostrophe is
  // byte 5, guo is [6, 9) and ren is [9, 12).
  const EditedInput input{"zhongguoren", "zhong'guoren", {{5, 8, 5, 9}}};
  const OwnedInputPiece guo = source_piece("guo", 5, 8);
  CrossBindings bindings;
  EXPECT_TRUE(bind_source(final_piece("guo", 6, 9), guo, 0, 0, bindings, input));
  // The edit changed what was typed: kind and spelling are not compared.
  EXPECT_TRUE(bind_source(final_piece("gou", 6, 9, SpanKind::kCorrected), guo, 0, 0, bindings, input));
  // Bytes 5 and 6 of the stretch stay uncovered, and byte 6 is the letter g, not an apostrophe.
  EXPECT_FALSE(bind_source(final_piece("uo", 7, 9), guo, 0, 0, bindings, input));
  // Ends at 10, beyond the end of the edited stretch at 9.
  EXPECT_FALSE(bind_source(final_piece("guor", 6, 10), guo, 0, 0, bindings, input));
  // After the edit: "ren" at [8, 11) of the source is [9, 12) of the keys.
  EXPECT_TRUE(bind_source(final_piece("ren", 9, 12), source_piece("ren", 8, 11), 0, 0, bindings, input));
  // These are the offsets from before the edit; with one byte inserted, 8 has to become 9.
  EXPECT_FALSE(bind_source(final_piece("ren", 8, 11), source_piece("ren", 8, 11), 0, 0, bindings, input));

  const EditedInput other_key{"zhongguoren", "zhongxguoren", {{5, 8, 5, 9}}};
  EXPECT_FALSE(bind_source(final_piece("guo", 6, 9), guo, 0, 0, bindings, other_key));
}

TEST(BindSource, ACrossedSourcePairBindsOneFinalPairOnly) {
  const EditedInput input{"zhonggouren", "zhonggouren", {}};
  const OwnedInputPiece left = source_piece("guo", 5, 8, SpanKind::kCorrected, CrossRole::kLeft, 6);
  CrossBindings bindings;
  EXPECT_TRUE(bind_source(final_piece("guo", 5, 8, SpanKind::kCorrected, CrossRole::kLeft, 6), left, 0, 0,
                          bindings, input));
  // The key is the selection's index and the source pair's number, the value the number of the
  // final pair it took.
  EXPECT_EQ(bindings.at({0, 6}), 6u);
  // The pair stays bound to the final pair it took first.
  EXPECT_FALSE(bind_source(final_piece("guo", 5, 8, SpanKind::kCorrected, CrossRole::kLeft, 7), left, 0, 0,
                           bindings, input));
  // Another source pair may not take a final pair already bound.
  const OwnedInputPiece other = source_piece("guo", 5, 8, SpanKind::kCorrected, CrossRole::kLeft, 9);
  // Final pair 6 already belongs to source pair 6 of this selection, so source pair 9 cannot have
  // it.
  EXPECT_FALSE(bind_source(final_piece("guo", 5, 8, SpanKind::kCorrected, CrossRole::kLeft, 6), other, 0, 0,
                           bindings, input));
  // Sides must agree, and an uncrossed source takes an uncrossed piece only.
  EXPECT_FALSE(bind_source(final_piece("guo", 5, 8, SpanKind::kCorrected, CrossRole::kRight, 6), left, 0, 0,
                           bindings, input));
  EXPECT_FALSE(bind_source(final_piece("guo", 5, 8, SpanKind::kCorrected, CrossRole::kLeft, 6),
                           source_piece("guo", 5, 8, SpanKind::kCorrected), 0, 0, bindings, input));
}

TEST(BindSource, SourceRangesOutsideTheSourceTextNeverBind) {
  const EditedInput input{"ren", "ren", {}};
  CrossBindings bindings;
  const InputPiece ren = final_piece("ren", 0, 3);
  EXPECT_FALSE(bind_source(ren, source_piece("ren", 0, 4), 0, 0, bindings, input));
  EXPECT_FALSE(bind_source(ren, source_piece("ren", 3, 0), 0, 0, bindings, input));
  // The sums wrap around: the largest value plus 1 is 0 and plus 3 is 2, so an unchecked addition
  // would yield [0, 2), which looks like a valid range.
  EXPECT_FALSE(bind_source(ren, source_piece("ren", 1, 3), std::numeric_limits<std::uint64_t>::max(), 0,
                           bindings, input));
}

}  // namespace
}  // namespace ime::choice_joined
