/*
 * Checks how replacement tables are built from packs and shared through a process-wide set keyed
 * by digest. Share writes a pack in memory with PackWriter, loads it and calls CreateInstance,
 * which yields an existing table for a known key or a new one. The set keeps its own use count per
 * key, so tests that take a share give it back with ReleaseData, or the counts would carry over
 * into later tests.
 */
#include "sdk/nuvesk_data_set.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pack_writer.h"
#include "sdk/log_capture.h"
#include "sdk/nuvesk_code_string_binary_search.h"

namespace nuvesk::ocr {
namespace {

using Table = NuveskReplacementTable;
using TableSet = NuveskDataSet<Table>;
using nuvesk_arsenal::c_in_pack_file;

// The order matters: characters come first and offsets second, and the key joins their digests in
// that order.
const std::vector<std::string> kEntries = {"post_charset_replace_ocr_v1", "post_charset_replace_ofs_ocr_v1"};

// A replacement pack whose digest table is written by hand, so tests choose
// the digests.
struct PackSpec {
  std::string characters = "abcd";
  // Two little-endian 16-bit offsets, 1 and 2. The explicit length is needed because the text
  // contains zero bytes.
  std::string offsets = std::string("\x01\x00\x02\x00", 4);
  // Names and digests alternate, separated by tabs.
  std::string digest_table = "post_charset_replace_ocr_v1\td1\tpost_charset_replace_ofs_ocr_v1\td2";
  bool with_offsets = true;
};

// Returns void because the ASSERT macros leave a function without a value; the pack is filled
// through the reference.
void Load(const PackSpec& spec, c_in_pack_file& pack) {
  PackWriter writer("p");
  ASSERT_TRUE(writer.add(kEntries[0], spec.characters).ok());
  if (spec.with_offsets) {
    ASSERT_TRUE(writer.add(kEntries[1], spec.offsets).ok());
  }
  if (!spec.digest_table.empty()) {
    ASSERT_TRUE(writer.add("all_md5", spec.digest_table).ok());
  }
  const auto bytes = writer.bytes();
  ASSERT_TRUE(bytes.ok());
  pack.file_buffer().allocate(bytes->size());
  std::memcpy(pack.file_buffer().data(), bytes->data(), bytes->size());
  ASSERT_TRUE(pack.load("p"));
}

// Takes a share of the table of `spec`; 0 or CreateInstance's code.
int Share(const PackSpec& spec, std::shared_ptr<Table>& holder) {
  // The pack dies on return, so a table read afterwards must hold its own copy of the bytes.
  c_in_pack_file pack;
  Load(spec, pack);
  return CreateInstance(holder, pack, kEntries);
}

TEST(ReplacementTable, PacksWithTheSameDigestsShareOneTable) {
  std::shared_ptr<Table> first;
  std::shared_ptr<Table> second;
  ASSERT_EQ(Share(PackSpec{}, first), 0);
  // Other bytes under the same digests: the table built first is shared.
  ASSERT_EQ(Share(PackSpec{.characters = "other"}, second), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->key(), "d1d2");
  EXPECT_EQ(TableSet::GetInstance().UseCount("d1d2"), 2);
  EXPECT_EQ(first->character_data(), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd'}));
  EXPECT_EQ(first->offsets(), (std::vector<unsigned short>{1, 2}));

  TableSet::GetInstance().ReleaseData(second);
  EXPECT_EQ(TableSet::GetInstance().UseCount("d1d2"), 1);
  TableSet::GetInstance().ReleaseData(first);
  EXPECT_EQ(TableSet::GetInstance().UseCount("d1d2"), 0);
  // Released more often than obtained: nothing changes.
  TableSet::GetInstance().ReleaseData(first);
  TableSet::GetInstance().ReleaseData(nullptr);
  EXPECT_EQ(TableSet::GetInstance().UseCount("d1d2"), 0);
}

TEST(ReplacementTable, KeyIsTheDigestsJoinedWithoutSeparator) {
  std::shared_ptr<Table> split_late;
  std::shared_ptr<Table> split_early;
  ASSERT_EQ(
      Share(PackSpec{.digest_table = "post_charset_replace_ocr_v1\tab\tpost_charset_replace_ofs_ocr_v1\tc"},
            split_late),
      0);
  ASSERT_EQ(
      Share(PackSpec{.characters = "xyz",
                     .digest_table = "post_charset_replace_ocr_v1\ta\tpost_charset_replace_ofs_ocr_v1\tbc"},
            split_early),
      0);
  // "ab" + "c" and "a" + "bc" both give the key "abc", so the second holder gets the first table
  // although its characters differ.
  EXPECT_EQ(split_late, split_early);
  EXPECT_EQ(TableSet::GetInstance().UseCount("abc"), 2);
  TableSet::GetInstance().ReleaseData(split_late);
  TableSet::GetInstance().ReleaseData(split_early);
}

TEST(ReplacementTable, IgnoresAnOddLastOffsetByte) {
  std::shared_ptr<Table> table;
  ASSERT_EQ(
      Share(PackSpec{.offsets = std::string("\x01\x00\x02\x01\xff\xff\x07", 7),
                     .digest_table = "post_charset_replace_ocr_v1\todd\tpost_charset_replace_ofs_ocr_v1\t7"},
            table),
      0);
  // The seven bytes pair up as 01 00, 02 01 and ff ff, low byte first; the single 07 left over is
  // dropped.
  EXPECT_EQ(table->offsets(), (std::vector<unsigned short>{1, 0x0102, 0xffff}));
  TableSet::GetInstance().ReleaseData(table);
}

TEST(ReplacementTable, MissingEntriesOrDigestsAreRefused) {
  struct Case {
    const char* name;
    PackSpec spec;
    const char* warning;
  };
  // An empty digest_table leaves the all_md5 entry out of the pack. An entry without a digest, or
  // with no bytes, is reported just like an absent one.
  const Case cases[] = {
      {"no digest table", PackSpec{.digest_table = ""}, "data post_charset_replace_ocr_v1 missing"},
      {"no offsets entry", PackSpec{.with_offsets = false}, "data post_charset_replace_ofs_ocr_v1 missing"},
      {"offsets without digest", PackSpec{.digest_table = "post_charset_replace_ocr_v1\td1"},
       "data post_charset_replace_ofs_ocr_v1 missing"},
      {"empty characters", PackSpec{.characters = ""}, "data post_charset_replace_ocr_v1 missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LogCapture log;
    std::shared_ptr<Table> table;
    EXPECT_EQ(Share(c.spec, table), 12009);
    EXPECT_EQ(table, nullptr);
    // Exactly one warning is expected: checking stops at the first bad entry, even where both lack
    // a digest.
    EXPECT_EQ(log.Texts('W'), std::vector<std::string>{c.warning});
  }
  c_in_pack_file pack;
  Load(PackSpec{}, pack);
  std::shared_ptr<Table> table;
  // An empty list of entry names is refused with the same code.
  EXPECT_EQ(CreateInstance(table, pack, {}), 12009);
}

TEST(ReplacementTable, UpdateMovesAHolderToAnotherTable) {
  std::shared_ptr<Table> holder;
  ASSERT_EQ(
      Share(PackSpec{.digest_table = "post_charset_replace_ocr_v1\tu\tpost_charset_replace_ofs_ocr_v1\t1"},
            holder),
      0);
  const std::shared_ptr<Table> old = holder;
  // A second CreateInstance on a filled holder updates it.
  ASSERT_EQ(
      Share(PackSpec{.characters = "new",
                     .digest_table = "post_charset_replace_ocr_v1\tu\tpost_charset_replace_ofs_ocr_v1\t2"},
            holder),
      0);
  EXPECT_NE(holder, old);
  // The count is zero although `old` still points to the table: only shares taken through the set
  // count, not copies of the pointer.
  EXPECT_EQ(TableSet::GetInstance().UseCount("u1"), 0);
  EXPECT_EQ(TableSet::GetInstance().UseCount("u2"), 1);
  EXPECT_EQ(holder->character_data(), (std::vector<std::uint8_t>{'n', 'e', 'w'}));

  // The same key again: the holder keeps its instance and its count.
  const std::shared_ptr<Table> same = holder;
  ASSERT_EQ(
      Share(PackSpec{.digest_table = "post_charset_replace_ocr_v1\tu\tpost_charset_replace_ofs_ocr_v1\t2"},
            holder),
      0);
  EXPECT_EQ(holder, same);
  EXPECT_EQ(TableSet::GetInstance().UseCount("u2"), 1);

  std::shared_ptr<Table> empty;
  // An empty holder has no table to move from, so the update fails.
  EXPECT_FALSE(TableSet::GetInstance().UpdateData("u3", empty, {}));
  // A holder whose table has left the set is not moved.
  TableSet::GetInstance().ReleaseData(holder);
  const unsigned char bytes[] = {1, 2};
  // The buffers are valid here, so the refusal comes from the holder alone, and no entry for "u3"
  // may be left behind.
  EXPECT_FALSE(TableSet::GetInstance().UpdateData("u3", holder, {{bytes, 2}, {bytes, 2}}));
  // ReleaseData does not clear the caller's pointer.
  EXPECT_EQ(holder, same);
  EXPECT_EQ(TableSet::GetInstance().UseCount("u3"), 0);
}

TEST(ReplacementTable, LoadsOnlyTwoNonEmptyBuffersAndNeverFromAPack) {
  testing::LogCapture log;
  const unsigned char bytes[] = {'x', 1, 0};
  struct Case {
    const char* name;
    NuveskBuffers buffers;
  };
  const Case cases[] = {
      {"one buffer", {{bytes, 1}}},
      {"three buffers", {{bytes, 1}, {bytes, 2}, {bytes, 2}}},
      {"empty offsets", {{bytes, 1}, {bytes, 0}}},
      {"null characters", {{nullptr, 1}, {bytes, 2}}},
  };
  Table table("k");
  // Gives the table the character 'x' and the offset bytes 1, 0. Each refused update below must
  // leave exactly this content in place.
  ASSERT_TRUE(table.Load({{bytes, 1}, {bytes + 1, 2}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    EXPECT_FALSE(table.Update(c.buffers));
    EXPECT_EQ(log.Texts('E'), std::vector<std::string>{"zho char code is invalid"});
    EXPECT_EQ(table.character_data(), std::vector<std::uint8_t>{'x'});
    EXPECT_EQ(table.offsets(), std::vector<unsigned short>{1});
  }
  // A failed load must not leave a key in the set.
  EXPECT_EQ(TableSet::GetInstance().GetData("bad", {{bytes, 1}}), nullptr);
  EXPECT_EQ(TableSet::GetInstance().UseCount("bad"), 0);
  EXPECT_EQ(table.Clean(), 0);
  EXPECT_TRUE(table.character_data().empty());

  c_in_pack_file pack;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(table.Load(pack));
  EXPECT_FALSE(table.Update(pack));
  // The leading :: is needed because, inside this namespace, testing means nuvesk::ocr::testing.
  // These two messages go to stdout, not to the captured log.
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("] unsupport: load from file\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("] unsupport: update from file\n"), std::string::npos) << printed;
}

}  // namespace
}  // namespace nuvesk::ocr
