/*
 * Checks how a pack is read without unpacking it to disk: peek for the metadata and table,
 * read_member for one member in memory, and the helpers beneath them for fixed-width text, member
 * names and zstd frames. The packs come from the writer tools through pack_bytes, and some members
 * are altered before writing so that the table and the frame disagree. Together the cases fix
 * which calls decode anything, how far they decode, and which length an error reports.
 */
#include "data/pack/pack_reader.h"

#include <gtest/gtest.h>

#include "data/pack/zstd_stream.h"
#include "pack_fixture.h"

namespace ime::pack {
namespace {

using testing::bytes_of;
using testing::member;
using testing::pack_bytes;
using testing::TempDir;

TEST(PackPeek, ReadsTheMetadataAndTableWithoutDecoding) {
  TempDir dir;
  auto broken = member("b", "beta");
  // These 11 bytes cannot be decoded, yet peek must succeed and report 11 as the stored length.
  // The size of a member likewise comes from the table.
  broken.frame = bytes_of("not a frame");
  testing::write_bytes(dir / "p.imp", pack_bytes({member("a", "alpha"), broken}));
  const auto meta = peek(dir / "p.imp");
  ASSERT_TRUE(meta.ok()) << meta.error().message;
  EXPECT_EQ(meta->lang, "latin");
  EXPECT_EQ(meta->version, "2024.1");
  EXPECT_EQ(meta->built_at, 1717171717u);
  ASSERT_EQ(meta->members.size(), 2u);
  EXPECT_EQ(meta->members[0].name, "a");
  EXPECT_EQ(meta->members[0].size, 5u);
  // Offsets count from the start of the payload area, not of the file, and 16 further bytes follow
  // each stored frame before the next one begins.
  EXPECT_EQ(meta->members[1].offset, meta->members[0].stored + 16);
  EXPECT_EQ(meta->members[1].stored, 11u);

  const auto missing = peek(dir / "none.imp");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, (dir / "none.imp").string() + ": No such file or directory");
}

TEST(PackFixedText, TakesTheBytesBeforeTheFirstNulAndReplacesBadUtf8) {
  // The explicit length of 8 keeps the NULs and the junk after them in the string; without it the
  // literal would end at "zh" and the case would test nothing.
  EXPECT_EQ(read_fixed_str(bytes_of(std::string("zh\0\0junk", 8))), "zh");
  // A field filled to its last byte has no NUL, so the whole width is the text.
  const std::string full(32, 'v');
  EXPECT_EQ(read_fixed_str(bytes_of(full)), full);
  // The literal is split because a hex escape takes in all hex digits that follow, and "b" is one.
  EXPECT_EQ(read_fixed_str(bytes_of("a\xFF"
                                    "b")),
            "a\uFFFDb");
  EXPECT_EQ(read_fixed_str(bytes_of("a\xE4\xB8"
                                    "b")),
            "a\uFFFDb")
      << "a cut-off sequence is one replacement";

  tolv::tools::ImpSource source;
  // Sixteen letters leave no room for a NUL in the language field, and the version ends in a lead
  // byte whose continuation is absent. Both must come through parse_header by the same rules as
  // above.
  source.lang = std::string(16, 'l');
  source.version = "1.\xC3";
  auto bytes = tolv::tools::write_imp(source);
  ASSERT_TRUE(bytes.ok());
  const auto header = parse_header(*bytes);
  ASSERT_TRUE(header.ok());
  EXPECT_EQ(header->meta.lang, std::string(16, 'l'));
  EXPECT_EQ(header->meta.version, "1.\uFFFD");
  EXPECT_EQ(header->payload_base, 96u + 48u);
}

TEST(PackMemberNames, OnlyOnePlainPartIsAllowed) {
  struct Case {
    std::string name;
    bool valid;
  };
  // Dots are fine as part of a longer name such as "..a"; a name that is just "." or ".." is not.
  // A slash rules a name out wherever it stands, even at the end, and so does a NUL.
  const Case cases[] = {
      {"a", true},    {".a", true},    {"..a", true},   {"a b.tsv", true},
      {"a/", false},  {"a/.", false},  {"a//", false},  {"", false},
      {".", false},   {"..", false},   {"/a", false},   {"./a", false},
      {"a/b", false}, {"a/..", false}, {"a//b", false}, {std::string("a\0", 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_member_name(c.name), c.valid);
  }
  EXPECT_EQ(debug_name("tab\there\x01\\\"\n\x7F\u00E9"), R"("tab\there\u{1}\\\"\n\u{7f}é")");
}

TEST(PackReadMember, ReadsOneMemberWholeOrItsPrefix) {
  TempDir dir;
  testing::write_bytes(dir / "p.imp", pack_bytes({member("a", "alpha"), member("b", "beta")}));
  struct Case {
    const char* name;
    bool prefix_only;
    std::uint64_t cap;
    std::optional<std::string> bytes;
  };
  // Without prefix_only the cap is ignored: 0 still gives all of "alpha". With it, the smaller of
  // cap and table size counts, so 99 gives the 4 bytes of "beta". A name that is not in the table
  // is a success without a value, not an error.
  const Case cases[] = {
      {"a", false, 0, "alpha"}, {"b", false, 0, "beta"}, {"b", true, 0, ""},
      {"b", true, 2, "be"},     {"b", true, 99, "beta"}, {"c", false, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " cap " + std::to_string(c.cap));
    const auto read = read_member(dir / "p.imp", c.name, c.prefix_only, c.cap);
    ASSERT_TRUE(read.ok()) << read.error().message;
    ASSERT_EQ(read->has_value(), c.bytes.has_value());
    if (c.bytes) {
      EXPECT_EQ(std::string((*read)->begin(), (*read)->end()), *c.bytes);
    }
  }
  auto short_frame = member("b", "beta");
  // The table says 10 and the cap is 8, so 8 bytes are wanted, but the frame holds 4. A prefix
  // read must report that instead of returning less.
  short_frame.size = 10;
  testing::write_bytes(dir / "short.imp", pack_bytes({short_frame}));
  const auto cut = read_member(dir / "short.imp", "b", true, 8);
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().message, "zstd 解压失败:frame ends after 4 of 8 bytes");

  // A damaged block after a sound header: nothing asked, nothing decoded.
  auto damaged = member("b", "beta");
  // Four magic bytes, the descriptor and one more header byte come first, so index 6 is the low
  // byte of the first block header; setting both type bits gives type 3.
  damaged.frame[6] |= 0x06;  // the first block's type becomes the reserved one
  testing::write_bytes(dir / "damaged.imp", pack_bytes({damaged}));
  const auto nothing = read_member(dir / "damaged.imp", "b", true, 0);
  ASSERT_TRUE(nothing.ok()) << nothing.error().message;
  EXPECT_TRUE(nothing->value().empty());
  const auto some = read_member(dir / "damaged.imp", "b", true, 1);
  ASSERT_FALSE(some.ok());
  EXPECT_TRUE(some.error().message.starts_with("zstd 解压失败:")) << some.error().message;

  const auto missing = read_member(dir / "none.imp", "a", false, 0);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message,
            "读分发包失败:" + (dir / "none.imp").string() + ": No such file or directory");
}

TEST(ZstdDecode, RequiresTheExpectedLengthAndAcceptsTheLongWindow) {
  TempDir dir;
  const auto frame = tolv::tools::zstd_frame(bytes_of("hello"));
  const auto decoded = zstd_decode(frame, 5);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(std::string(decoded->begin(), decoded->end()), "hello");
  // The expected length is exact in both directions, and the error names the true decoded length,
  // 5, even when the limit was smaller.
  const auto shorter = zstd_decode(frame, 4);
  ASSERT_FALSE(shorter.ok());
  EXPECT_EQ(shorter.error().message, "解压长度不符:5 ≠ 4");
  EXPECT_EQ(zstd_decode(frame, 6).error().message, "解压长度不符:5 ≠ 6");
  // The in-memory decoder accepts the 128 MiB window; extraction, which streams through 8 MiB,
  // refuses such a frame.
  EXPECT_TRUE(zstd_decode(testing::zstd_long_frame(dir, "hello"), 5).ok());
  EXPECT_EQ(zstd_decode({}, 0).error().message, "zstd 帧头损坏:frame header is cut short");

  std::vector<std::uint8_t> two = frame;
  two.insert(two.end(), frame.begin(), frame.end());
  const auto both = zstd_decode(two, 10);
  ASSERT_TRUE(both.ok()) << "frames that follow one another decode as one stream";
  EXPECT_EQ(std::string(both->begin(), both->end()), "hellohello");
}

}  // namespace
}  // namespace ime::pack
