/*
 * Checks how a composition, a list of spans covering the typed keys, is built from decoded pieces
 * or from raw keys alone. Valid pieces must come out as spans in key order, with raw and separator
 * spans filling the gaps between them; pieces that do not fit the keys must give a specific error.
 * Offsets count bytes, not characters. The last test checks that a cancelled token stops each way
 * of building.
 */
#include "chinese/zh_composition/zh_composition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chinese/zh_composition/composition_json.h"
#include "chinese/zh_composition/input_piece_fixture.h"

namespace ime::zh_composition {
namespace {

using testing::crossed;
using testing::piece;

// The spans as "kind:start-end:text", the composition JSON's own names.
std::vector<std::string> spans(const ZhComposition& composition) {
  std::vector<std::string> out;
  for (const auto& span : composition.spans) {
    out.push_back(std::string(span_kind_name(span.kind)) + ":" + std::to_string(span.start) + "-" +
                  std::to_string(span.end) + ":" + span.text);
  }
  return out;
}

TEST(ZhComposition, FromTraceCoversTheKeysWithPiecesRawKeysAndSeparators) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<InputPiece> pieces;
    std::vector<std::string> expected;
  };
  // Pieces must encode to the keys they cover: zi is 94 on the keypad, and zh is zg on layout 2,
  // where case is ignored. The span then shows the piece's letters, not the keys. In the crossed
  // pair, xi and na exchange the letters at their joint, i and n, which gives the typed xnia; both
  // become one corrected span showing what was typed. In the multi-byte case each Chinese
  // character takes three bytes, hence 0-3 and 4-7.
  const Case cases[] = {
      {"separator between syllables",
       "xi'an",
       {piece("xi", 0, 2), piece("an", 3, 5)},
       {"syllable:0-2:xi", "separator:2-3:'", "syllable:3-5:an"}},
      {"trailing apostrophes join one separator",
       "xian''",
       {piece("xian", 0, 4)},
       {"syllable:0-4:xian", "separator:4-6:''"}},
      {"raw keys before, between and after",
       "1ni2hao3",
       {piece("ni", 1, 3), piece("hao", 4, 7, SpanKind::kOpen)},
       {"raw:0-1:1", "syllable:1-3:ni", "raw:3-4:2", "open:4-7:hao", "raw:7-8:3"}},
      {"keypad keys spelled by their letters",
       "94",
       {piece("zi", 0, 2, SpanKind::kSyllable, 1)},
       {"syllable:0-2:zi"}},
      {"capital letters match on the shared-letter keys",
       "ZG",
       {piece("zh", 0, 2, SpanKind::kAbbreviated, 2)},
       {"abbreviated:0-2:zh"}},
      {"a crossed pair swaps the letters at the joint",
       "xnia",
       {crossed(piece("xi", 0, 2), CrossRole::kLeft, 7), crossed(piece("na", 2, 4), CrossRole::kRight, 7)},
       {"corrected:0-4:xnia"}},
      {"multi-byte raw keys stay whole characters",
       "你'好",
       {},
       {"raw:0-3:你", "separator:3-4:'", "raw:4-7:好"}},
      {"no keys, no spans", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto composition = ZhComposition::from_trace(c.keys, c.pieces, nullptr);
    ASSERT_TRUE(composition.ok()) << composition.error().message;
    EXPECT_EQ(composition->keys, c.keys);
    EXPECT_EQ(spans(*composition), c.expected);
  }
}

TEST(ZhComposition, FromTraceRefusesPiecesThatDoNotSpellTheKeys) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<InputPiece> pieces;
    const char* error;
  };
  // The piece before the joint. The pair number defaults to 1 here and in tail, so the two match
  // unless a case sets different numbers.
  const auto head = [](std::string text, std::size_t start, std::size_t end, std::uint64_t pair = 1) {
    return crossed(piece(std::move(text), start, end, SpanKind::kCorrected), CrossRole::kLeft, pair);
  };
  const auto tail = [](std::string text, std::size_t start, std::size_t end, std::uint64_t pair = 1) {
    return crossed(piece(std::move(text), start, end, SpanKind::kCorrected), CrossRole::kRight, pair);
  };
  // Each case breaks one rule. Ranges must be non-empty, in order, within the keys and on
  // character boundaries: the one character 你 is three bytes, so 0 to 1 cuts it. A crossed head
  // must be followed at once by the tail of the same pair, starting where the head ends. In the
  // last case ü takes two bytes, so the range 2 to 5 is valid and only the spelling is at fault.
  const Case cases[] = {
      {"overlapping pieces",
       "xian",
       {piece("xi", 0, 2), piece("ian", 1, 4)},
       "input progress source range is invalid"},
      {"empty text", "xian", {piece("", 0, 2)}, "input progress source range is invalid"},
      {"empty range", "xian", {piece("x", 2, 2)}, "input progress source range is invalid"},
      {"past the keys", "xi", {piece("xia", 0, 3)}, "input progress source range is invalid"},
      {"inside a character", "你", {piece("a", 0, 1)}, "input progress source range is invalid"},
      {"keypad keys of another syllable",
       "95",
       {piece("zi", 0, 2, SpanKind::kSyllable, 1)},
       "input progress source spelling does not encode to its keys"},
      {"spelling other than the keys",
       "xian",
       {piece("xiao", 0, 4)},
       "input progress source spelling does not encode to its keys"},
      {"tail without head", "xnia", {tail("na", 2, 4)}, "input progress has an unpaired cross tail"},
      {"head at the end", "xnia", {head("xi", 0, 2)}, "input progress has an unpaired cross head"},
      {"tail of another pair",
       "xnia",
       {head("xi", 0, 2, 1), tail("na", 2, 4, 2)},
       "input progress has mismatched cross pieces"},
      {"gap between head and tail",
       "xnian",
       {head("xi", 0, 2), tail("na", 3, 5)},
       "input progress has mismatched cross pieces"},
      {"head followed by an ordinary piece",
       "xnia",
       {head("xi", 0, 2), piece("na", 2, 4)},
       "input progress has mismatched cross pieces"},
      {"one-letter head",
       "xnia",
       {head("x", 0, 1), tail("nia", 1, 4)},
       "input progress has invalid cross source spelling"},
      {"non-ASCII tail",
       "xnüa",
       {head("xi", 0, 2), tail("nü", 2, 5)},
       "input progress has invalid cross source spelling"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto composition = ZhComposition::from_trace(c.keys, c.pieces, nullptr);
    ASSERT_FALSE(composition.ok());
    EXPECT_EQ(composition.error().message, c.error);
  }
}

TEST(ZhComposition, RawSplitsApostropheRuns) {
  const auto composition = ZhComposition::raw("ni'hao", nullptr);
  ASSERT_TRUE(composition.ok());
  EXPECT_EQ(spans(*composition), (std::vector<std::string>{"raw:0-2:ni", "separator:2-3:'", "raw:3-6:hao"}));

  ZhComposition partial{"''ab'", {}};
  // Only bytes 1 to 4 are covered: the second apostrophe and ab. The apostrophes outside the range
  // must not be drawn into the separator, and the offsets stay relative to the whole key string.
  ASSERT_TRUE(partial.raw_range(1, 4, nullptr).ok());
  EXPECT_EQ(spans(partial), (std::vector<std::string>{"separator:1-2:'", "raw:2-4:ab"}));
}

TEST(ZhComposition, StopsWhenTheTokenFires) {
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(ZhComposition::raw("ni", &token).error().message, "cancelled");
  EXPECT_EQ(ZhComposition::raw("", &token).error().message, "cancelled")
      << "checked after the last piece too";
  EXPECT_EQ(ZhComposition::from_trace("xi", std::vector{piece("xi", 0, 2)}, &token).error().message,
            "cancelled");
  ZhComposition partial{"abc", {}};
  EXPECT_FALSE(partial.raw_range(0, 3, &token).ok());
  // The token is tested before a span is appended, so a call stopped at the start leaves the
  // composition as it was.
  EXPECT_TRUE(partial.spans.empty());
}

}  // namespace
}  // namespace ime::zh_composition
