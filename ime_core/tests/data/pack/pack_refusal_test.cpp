// Every refusal of the pack readers, each with its exact text, for the three
// ways in: the metadata peek, the in-memory member read and the extraction.

#include <gtest/gtest.h>

#include <functional>

#include "data/format/lexicon.h"
#include "data/pack/pack_extract.h"
#include "data/pack/pack_reader.h"
#include "pack_fixture.h"

namespace ime::pack {
namespace {

using testing::bytes_of;
using testing::member;
using testing::pack_bytes;
using testing::put_le;
using testing::TempDir;
using tolv::tools::ImpMember;

// Turns a result into text that can be compared with a table column: the empty string stands for
// success, so one column can hold both outcomes.
template <class T>
std::string outcome(const Result<T>& result) {
  return result.ok() ? "" : result.error().message;
}

// "b.tsv" is last on purpose: check reads that member, so damage to the first entry can show
// whether a reader looks at the others. Its name is 5 bytes long, which the name length case
// relies on.
std::vector<std::uint8_t> two_members() {
  return pack_bytes({member("a", "alpha"), member("b.tsv", "beta")});
}

std::vector<std::uint8_t> named(std::string name) { return pack_bytes({member(std::move(name), "x")}); }

// Every call starts from a fresh valid pack, so one case's damage does not reach the next. The
// patch gets the whole byte vector and may change any part of it.
std::vector<std::uint8_t> patched(std::function<void(std::vector<std::uint8_t>&)> patch) {
  std::vector<std::uint8_t> bytes = two_members();
  patch(bytes);
  return bytes;
}

// The three text columns are kept apart because the readers differ: one damage can have different
// texts, or be refused by one reader and accepted by another.
struct Case {
  const char* name;
  std::vector<std::uint8_t> pack;
  std::string peek;         // "" when the peek succeeds
  std::string read_member;  // of the last member in the table
  std::string extract;
};

// Holds the temporary folder and the one routine that all cases go through. The pack file is
// overwritten for each case, and the destination is built anew and removed again, so cases do not
// affect each other.
class PackRefusals : public ::testing::Test {
 protected:
  // Runs one case through the three readers; a failed extraction must leave
  // the destination exactly as it was.
  void check(const Case& c, const std::string& last_member) {
    SCOPED_TRACE(c.name);
    const auto path = dir_ / "case.imp";
    testing::write_bytes(path, c.pack);
    EXPECT_EQ(outcome(peek(path)), c.peek);
    EXPECT_EQ(outcome(read_member(path, last_member, false, 0)), c.read_member);

    const auto destination = dir_ / "dest";
    std::filesystem::create_directories(destination);
    // The old "a" has the name of a member in most packs here. If extraction replaced it before
    // failing and did not put it back, the snapshot would differ.
    std::ofstream(destination / "a") << "old";
    const auto before = testing::folder_snapshot(destination);
    EXPECT_EQ(outcome(extract(path, destination)), c.extract);
    if (!c.extract.empty()) {
      EXPECT_EQ(testing::folder_snapshot(destination), before);
    }
    // Cases that extract successfully leave new files behind; without this the next case would
    // start from them.
    std::filesystem::remove_all(destination);
  }

  TempDir dir_;
};

TEST_F(PackRefusals, HeaderAndTableRefusalsGiveTheirTexts) {
  const std::vector<std::uint8_t> valid = two_members();
  const std::string table_invalid = "分发包表区长度无效";
  // The length ~0 - 95 is 2^64 - 96, so adding the 96-byte header wraps to 0 and a plain
  // end-of-table check would pass. 32 * 2 + 47 is one byte less than two entries and the fixed 48
  // bytes need. Name length 6 reaches one byte beyond "b.tsv". With the first entry out of bounds,
  // reading "b.tsv" still works, since read_member checks the payload range of the member it is
  // asked for; peek and extract check the others too. It also accepts the 2 MiB table that they
  // refuse.
  const Case cases[] = {
      {"empty file", {}, "分发包截断", "分发包截断", "分发包截断"},
      {"truncated header", {valid.begin(), valid.begin() + 95}, "分发包截断", "分发包截断", "分发包截断"},
      {"bad magic", patched([](auto& b) { b[0] ^= 1; }), "不是词库分发包", "不是词库分发包",
       "不是词库分发包"},
      {"bad magic reported before the version", patched([](auto& b) {
         // Magic and version are both wrong here, so the text shows which check comes first.
         b[3] = 0;
         put_le<std::uint32_t>(b, testing::kVersionAt, 3);
       }),
       "不是词库分发包", "不是词库分发包", "不是词库分发包"},
      {"version 3", patched([](auto& b) { put_le<std::uint32_t>(b, testing::kVersionAt, 3); }),
       "分发包版本不支持:3", "分发包版本不支持:3", "分发包版本不支持:3"},
      {"table length overflows",
       patched([](auto& b) { put_le<std::uint64_t>(b, testing::kTableLengthAt, ~0ull - 95); }), table_invalid,
       "分发包表区过大", table_invalid},
      {"table beyond the file",
       patched([](auto& b) { put_le<std::uint64_t>(b, testing::kTableLengthAt, b.size()); }), table_invalid,
       "分发包表区截断", table_invalid},
      {"table too short for its entries",
       patched([](auto& b) { put_le<std::uint64_t>(b, testing::kTableLengthAt, 32 * 2 + 47); }),
       "分发包表区截断", "分发包表区截断", "分发包表区截断"},
      {"name beyond the table content",
       patched([](auto& b) { put_le<std::uint32_t>(b, testing::entry_at(1) + 4, 6); }), "分发包表区损坏",
       "分发包表区损坏", "分发包表区损坏"},
      {"name not UTF-8", named("\xC3"), "分发包表区损坏", "分发包表区损坏", "分发包表区损坏"},
      {"duplicate member", pack_bytes({member("b.tsv", "x"), member("b.tsv", "y")}), "分发包成员名重复:b.tsv",
       "分发包成员名重复:b.tsv", "分发包成员名重复:b.tsv"},
      {"payload past the end",
       {valid.begin(), valid.end() - 1},
       "b.tsv 载荷越界",
       "b.tsv 载荷越界",
       "b.tsv 载荷越界"},
      {"first member past the end is named",
       patched([](auto& b) { put_le<std::uint64_t>(b, testing::entry_at(0) + 24, ~0ull - 20); }),
       "a 载荷越界", "", "a 载荷越界"},
      {"table of 2 MiB", pack_bytes({member("b.tsv", "beta")}, 2 << 20), table_invalid, "", table_invalid},
  };
  for (const Case& c : cases) check(c, "b.tsv");
}

TEST_F(PackRefusals, EveryUnsafeMemberNameIsRefusedInDebugForm) {
  struct Name {
    std::string name;
    std::string shown;
  };
  const Name names[] = {
      {"", R"("")"},       {".", R"(".")"},     {"..", R"("..")"},     {"/a", R"("/a")"},
      {"./a", R"("./a")"}, {"a/b", R"("a/b")"}, {"a/..", R"("a/..")"}, {std::string("a\0b", 3), R"("a\0b")"},
      {"a/", R"("a/")"},   {"a/.", R"("a/.")"}, {"a//", R"("a//")"},
  };
  // The bad name is also the one asked for, so read_member must refuse the table instead of
  // finding the member. The message carries the quoted and escaped form, which keeps an empty name
  // or a NUL visible.
  for (const Name& n : names) {
    const std::string text = "非法分发包成员名:" + n.shown;
    check({n.shown.c_str(), named(n.name), text, text, text}, n.name);
  }
}

TEST_F(PackRefusals, MemberContentRefusalsStopTheExtraction) {
  const std::string payload = "a member of some length, long enough to compress";
  ImpMember wrong_size = member("b.tsv", payload);
  // One byte more than the frame decodes to, the smallest possible mismatch.
  ++wrong_size.size;
  ImpMember cut = member("b.tsv", payload);
  cut.frame.resize(cut.frame.size() - 3);
  // The size in the table is right, so the window is the sole reason to refuse. read_member
  // accepts this member and extract does not.
  const ImpMember long_window{"b.tsv", testing::zstd_long_frame(dir_, payload), payload.size()};
  const ImpMember not_zstd{"b.tsv", bytes_of("plain text, no frame"), 5};

  const std::vector<std::uint8_t> lexicon_bytes(200, 0x41);
  // The expected text is taken from opening the same 200 bytes as a lexicon directly, so the case
  // states that extraction passes on the lexicon's own error without repeating its wording here.
  testing::write_bytes(dir_ / "probe.imlx", lexicon_bytes);
  const auto opened = format::Lexicon::open(dir_ / "probe.imlx");
  ASSERT_FALSE(opened.ok());
  const std::string lexicon_text = opened.error().message();
  ImpMember not_lexicon = tolv::tools::compressed_member("b.imlx", lexicon_bytes);

  const std::string length =
      "解压长度不符:" + std::to_string(payload.size()) + " ≠ " + std::to_string(payload.size() + 1);
  // Far more than the table says, and more than one block of the decoder:
  // decoding stops early, yet the text names the whole length.
  ImpMember far_longer = member("b.tsv", std::string(300'000, 'x'));
  // A run of 300,000 equal bytes compresses to very little, so the small frame decodes to 30,000
  // times the 10 bytes the table allows.
  far_longer.size = 10;
  const std::string far_length = "解压长度不符:300000 ≠ 10";
  const std::string window = "zstd 帧头损坏:Frame requires too much memory for decoding";
  const std::string unknown = "zstd 帧头损坏:Unknown frame descriptor";
  // A sound "a" stands before each faulty member, so extraction has already handled one file when
  // it fails and must still leave the old "a" in place. Peek succeeds throughout because the
  // tables are valid; the faults lie in the content.
  const Case cases[] = {
      {"decoded length differs from the table", pack_bytes({member("a", "alpha"), wrong_size}), "", length,
       length},
      {"decoded length far above the table's", pack_bytes({member("a", "alpha"), far_longer}), "", far_length,
       far_length},
      {"frame cut short", pack_bytes({member("a", "alpha"), cut}), "", "zstd 解压失败:frame is cut short",
       "zstd 解压失败:frame is cut short"},
      {"window above 8 MiB, made by zstd --long", pack_bytes({member("a", "alpha"), long_window}), "", "",
       window},
      {"no zstd frame", pack_bytes({member("a", "alpha"), not_zstd}), "", unknown, unknown},
  };
  for (const Case& c : cases) check(c, "b.tsv");
  // Called apart from the loop because its last member has another name. read_member returns the
  // bytes without looking inside them, while extract opens the member as a lexicon and fails.
  check(
      {"lexicon member that is none", pack_bytes({member("a", "alpha"), not_lexicon}), "", "", lexicon_text},
      "b.imlx");
}

}  // namespace
}  // namespace ime::pack
