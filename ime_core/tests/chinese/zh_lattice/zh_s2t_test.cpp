/*
 * Checks a text converter built from tab-separated pairs that works in both directions. convert
 * takes the longest key at each position from left to right, while to_simplified goes back one
 * character at a time through a reverse table of its own. The last two tests use the byte block of
 * a table: an intact one must convert alike, and one with impossible contents must be refused.
 */
#include "chinese/zh_lattice/zh_s2t.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "base/keyed_block.h"

namespace ime::zh_lattice {
namespace {

TEST(ZhS2T, ConvertsByLongestMatchLeftToRight) {
  const auto parsed = ZhS2T::parse("中国\t中國\n国\t國\n");
  EXPECT_EQ(parsed.table.convert("中国国"), "中國國");
  EXPECT_EQ(parsed.table.convert("我的中国"), "我的中國");
  // Counted in characters: the longest key has two of them, though six bytes.
  EXPECT_EQ(parsed.table.longest(), 2u);
  EXPECT_EQ(parsed.table.convert(""), "");
}

TEST(ZhS2T, NeverRescansAReplacement) {
  const auto parsed = ZhS2T::parse("a\tb\nb\tc\n");
  // The b made from a stays, and only the b of the input becomes c; rescanning would give cc.
  EXPECT_EQ(parsed.table.convert("ab"), "bc");
}

TEST(ZhS2T, LaterForwardLineWinsFirstBackwardLineWins) {
  // The two lines for one key leave a single entry with the later value, so four accepted lines
  // make three keys. Two keys share one traditional form, and the way back picks the key listed
  // first.
  const auto parsed = ZhS2T::parse("干\t乾\n干\t幹\n台\t臺\n苔\t臺\n");
  EXPECT_EQ(parsed.accepted, 4u);
  EXPECT_EQ(parsed.table.convert("干"), "幹");
  EXPECT_EQ(parsed.table.convert("苔台"), "臺臺");
  EXPECT_EQ(parsed.table.to_simplified("臺"), "台");
  EXPECT_EQ(parsed.table.size(), 3u);
}

TEST(ZhS2T, ToSimplifiedUsesSingleCharacterLinesOnly) {
  const auto parsed = ZhS2T::parse("中国\t中國\n发\t發\n");
  // The first two characters come only from a two-character line, which gives no way back, so they
  // stay as they are.
  EXPECT_EQ(parsed.table.to_simplified("中國發"), "中國发");
  EXPECT_EQ(parsed.table.to_simplified("abc"), "abc");
  EXPECT_EQ(parsed.table.to_simplified(""), "");
  EXPECT_EQ(parsed.table.to_simplified("發\xff"), "发\xff") << "undecodable bytes pass through";
  EXPECT_EQ(parsed.table.convert("\xff发"), "\xff發");
}

TEST(ZhS2T, SkipsLinesWithoutTwoFieldsAndIgnoresExtraFields) {
  // Skipped are the line without a tab, the one with an empty key, the one with an empty value and
  // the empty last line. The accepted line has a third field, which does not end up in the value.
  const auto parsed = ZhS2T::parse("无tab\n\t國\n国\t\n国\t國\textra\r\n\n");
  EXPECT_EQ(parsed.accepted, 1u);
  EXPECT_EQ(parsed.skipped, 4u);
  EXPECT_EQ(parsed.table.convert("国"), "國");
}

TEST(ZhS2T, EmptyTableLeavesTextUnchanged) {
  const auto parsed = ZhS2T::parse("");
  EXPECT_TRUE(parsed.table.empty());
  EXPECT_EQ(parsed.table.convert("中国"), "中国");
  EXPECT_EQ(parsed.table.to_simplified("中國"), "中國");
}

TEST(ZhS2T, ATableReadFromItsBlockConvertsAlike) {
  const auto parsed = ZhS2T::parse("中国\t中國\n国\t國\n干\t乾\n干\t幹\n台\t臺\n苔\t臺\n发\t發\n");
  const auto block =
      std::make_shared<const std::vector<std::uint8_t>>(parsed.table.block().begin(), parsed.table.block().end());
  const auto read = ZhS2T::from_block(*block, block);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), parsed.table.size());
  EXPECT_EQ(read->longest(), 2u);
  // The parsed table supplies the expected text, so both tables have to agree on overlapping keys,
  // repeated keys and empty input.
  for (const char* text : {"中国国", "干苔台", "我的中国发", ""}) EXPECT_EQ(read->convert(text), parsed.table.convert(text));
  for (const char* text : {"中國發臺", "abc"}) EXPECT_EQ(read->to_simplified(text), parsed.table.to_simplified(text));
  EXPECT_EQ(read->find("中国"), "中國");
  // find wants a whole key; this is only the beginning of one.
  EXPECT_EQ(read->find("中"), std::nullopt);
}

TEST(ZhS2T, ABlockThatWouldConvertToAnythingButTextIsRefused) {
  const auto parsed = ZhS2T::parse("国\t國\n发\t發\n");
  const std::vector<std::uint8_t> good(parsed.table.block().begin(), parsed.table.block().end());
  const auto parts = KeyedBlock::view(good);
  ASSERT_TRUE(parts);
  // The forward part is a keyed block inside the block, so it is opened in turn to find where its
  // first value starts.
  const auto forward = KeyedBlock::view(parts->get("forward"));
  const std::size_t value = static_cast<std::size_t>(forward->value(0).data() - good.data());
  // (traditional, simplified) pairs of u32, by traditional.
  const std::size_t backward = static_cast<std::size_t>(parts->get("backward").data() - good.data());
  const std::size_t longest = static_cast<std::size_t>(parts->get("longest").data() - good.data());
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  // Numbers are stored low byte first. Setting byte 3 to 0x11 gives at least 0x11000000, above the
  // last code point 0x10FFFF, and the bytes 00 d8 00 give the surrogate 0xD800. The swap exchanges
  // the two 8-byte pairs, which breaks their order, and a longest key of 0 contradicts the keys
  // present.
  const Case cases[] = {
      {"a value that is not UTF-8", [&](auto& b) { b[value] = 0xff; }},
      {"a reverse entry beyond Unicode", [&](auto& b) { b[backward + 3] = 0x11; }},
      {"a surrogate", [&](auto& b) { b[backward + 4] = 0x00, b[backward + 5] = 0xd8, b[backward + 6] = 0; }},
      {"reverse entries out of order", [&](auto& b) { std::swap_ranges(b.begin() + backward, b.begin() + backward + 8, b.begin() + backward + 8); }},
      {"no longest key", [&](auto& b) { std::fill_n(b.begin() + longest, 8, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages its own copy, so the good block and its offsets stay valid for the next
    // one.
    auto damaged = std::make_shared<std::vector<std::uint8_t>>(good);
    c.damage(*damaged);
    EXPECT_FALSE(ZhS2T::from_block(*damaged, damaged));
  }
}

}  // namespace
}  // namespace ime::zh_lattice
