/*
 * Builds lexicon files in memory, damages chosen bytes, and checks either that they still open or
 * the exact error text they give. Two source builders describe small valid lexicons, one of counts
 * and one of probabilities; the writer turns them into bytes, and open_bytes stores those in a
 * temporary file and reduces the outcome to its message. Finished files that are damaged to reach
 * a structural error are sealed again first, so the checksum cannot answer instead. Many patches
 * use offsets that follow from the builders' exact words and rows, so changing a builder can
 * change what a case hits.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/fnv1a.h"
#include "base/unique_fd.h"
#include "data/format/lexicon.h"
#include "data/format/lexicon_layout.h"
#include "lexicon_writer.h"
#include "temp_dir.h"

namespace ime::format {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tolv::tools::LexiconSource;

// Overwrites bytes in place and does not grow the vector, so at + sizeof(T) must stay within its
// size. T sets how many bytes are written: callers spell it out because a bare literal such as 3
// would otherwise be written as an int.
template <class T>
void put(Bytes& bytes, std::size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A refused source records a non-fatal failure and yields an empty vector, so a test that goes on
// to patch by index depends on its source being valid. Sources meant to be refused call
// write_lexicon directly.
Bytes written(const LexiconSource& source) {
  auto bytes = tolv::tools::write_lexicon(source);
  EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().message);
  return bytes.ok() ? *bytes : Bytes{};
}

// The words are listed out of order and with differing counts; ids follow byte order, so alpha is
// 0, beta 1, delta 2 and gamma 3. Features are added by version, since the expectations of the
// open test follow the same limits: language from 2, Kneser-Ney data from 2 to 4, phrases from 3.
LexiconSource count_source(std::uint32_t version) {
  LexiconSource s;
  s.version = version;
  if (version >= 2) s.lang = "mn";
  s.words = {{"gamma", 5}, {"alpha", 7}, {"beta", 3}, {"delta", 1}};
  // A nullopt context stands for "no word" before the entry. With it these rows have three bigram
  // contexts: alpha, beta and no word.
  s.bigrams = {{"alpha", "beta", 2}, {"alpha", "gamma", 1}, {std::nullopt, "alpha", 4}, {"beta", "gamma", 2}};
  s.trigrams = {{"alpha", "beta", "gamma", 1}, {std::nullopt, "alpha", "beta", 2}};
  if (version >= 2 && version <= 4) s.kneser_ney = tolv::tools::KneserNey{0.5, 0.75};
  if (version >= 3) s.phrases = {{"alpha beta", 9}, {"beta gamma delta", 4}};
  return s;
}

// In byte order the ids are 中 0, 中国 1, 人 2 and 国 3. Bigram values are coefficients out of
// 1,000,000,000, so the two rows of 中 add up to exactly one, and raising either by 1 breaks the
// limit. Rows are stored by word id: 人 with 400,000,000 first, then 国 with 600,000,000, then the
// single row of context 国.
LexiconSource probability_source() {
  LexiconSource s;
  s.version = 5;
  s.lang = "zh";
  // The values add up to 100, the total the header must carry; the "prior mass" case writes 99
  // there.
  s.words = {{"中", 40}, {"国", 30}, {"人", 20}, {"中国", 10}};
  s.bigrams = {{"中", "国", 600'000'000}, {"中", "人", 400'000'000}, {"国", "人", 1}};
  s.trigrams = {{"中", "国", "人", 900'000'000}};
  s.phrases = {{"中国 人", 3}};
  s.source_identity.fill(0x5a);
  // Only 国 is given evidence here: 2 observed of 4 allows a mass of up to 0.5, far above its one
  // coefficient of 1 in 1,000,000,000.
  s.bigram_evidence = {{std::string("国"), {4.0, 2.0}}};
  return s;
}

struct Opened {
  std::string error;  // empty when the open succeeded
};

// Returns only the message, so callers can compare success and failure alike with one string. The
// lexicon is declared after the directory and is therefore destroyed before it.
Opened open_bytes(const Bytes& bytes, bool verify = true) {
  const testing::TempDir dir;
  testing::write_bytes(dir / "x.imlx", bytes);
  auto lex = Lexicon::open_with(dir / "x.imlx", verify);
  return {lex.ok() ? std::string() : lex.error().message()};
}

// Compares with a fixed value from outside the code. A wrong hash used by both writer and reader
// would still agree with itself when a file is written and reopened.
TEST(Fnv1a, MatchesPublishedVector) {
  const std::string text = "foobar";
  EXPECT_EQ(fnv1a64({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}),
            0x85944171f73967e8ULL);
}

// Runs each version with and without checksum verification and expects the same answers, so
// verification must not change what is read.
TEST(LexiconOpen, OpensValidFilesOfEveryVersionWithAndWithoutVerify) {
  for (std::uint32_t version = 1; version <= 5; ++version) {
    SCOPED_TRACE(version);
    // Version 5 holds probabilities and needs Chinese text and a source identity, so it has its
    // own source; the others share the count source.
    const Bytes bytes = written(version == 5 ? probability_source() : count_source(version));
    const testing::TempDir dir;
    testing::write_bytes(dir / "x.imlx", bytes);
    for (const bool verify : {true, false}) {
      auto lex = Lexicon::open_with(dir / "x.imlx", verify);
      // Must be an ASSERT: the lines below dereference the result.
      ASSERT_TRUE(lex.ok()) << lex.error().message();
      EXPECT_EQ(lex->version(), version);
      EXPECT_EQ(lex->word_count(), 4u);
      EXPECT_EQ(lex->is_probability(), version == 5);
      EXPECT_EQ(lex->has_kneser_ney(), version >= 2 && version <= 4);
      EXPECT_EQ(lex->lang(), version == 1 ? "" : version == 5 ? "zh" : "mn");
      // The probability source has one phrase, the count source two from version 3 on, and
      // versions 1 and 2 have none.
      EXPECT_EQ(lex->phrase_count(), version >= 3 ? (version == 5 ? 1u : 2u) : 0u);
      EXPECT_EQ(lex->prob_scale().has_value(), version == 5);
      EXPECT_EQ(lex->source_identity().has_value(), version == 5);
    }
  }
}

// E4 B8 begins a three-byte character that the "-" cuts short, and FF can start none. The two cut
// bytes count as one invalid sequence, so the six stored bytes read as "mn", one U+FFFD, "-" and
// one U+FFFD; replacing byte by byte would give three.
TEST(LexiconOpen, LanguageCodeGivesOneReplacementPerInvalidSequence) {
  LexiconSource source = count_source(3);
  source.lang = "mn\xE4\xB8-\xFF";
  const testing::TempDir dir;
  testing::write_bytes(dir / "x.imlx", written(source));
  auto lex = Lexicon::open_with(dir / "x.imlx", true);
  ASSERT_TRUE(lex.ok()) << lex.error().message();
  EXPECT_EQ(lex->lang(), "mn\uFFFD-\uFFFD");
}

// The smallest version-3 file: all counts 0, one entry in each offset table.
Bytes empty_v3() {
  // The 96-byte header of version 3 is followed by 24 bytes of body, and the checksum of that
  // version covers the body only.
  Bytes bytes(120, 0);
  std::memcpy(bytes.data(), "IMLX", 4);
  put<std::uint32_t>(bytes, kVersionAt, 3);
  put<std::uint64_t>(bytes, kChecksumAt, 0x81d23fd7003c2305ULL);  // FNV-1a of 24 zero bytes
  return bytes;
}

// The expected bytes are built by hand with a literal checksum, so this checks the writer
// independently of the reader. It also fixes that a default LexiconSource is written as version 3.
TEST(LexiconOpen, SmallestVersion3FileOpensAt120BytesWithItsChecksum) {
  EXPECT_EQ(open_bytes(empty_v3()).error, "");
  EXPECT_EQ(written(LexiconSource{}), empty_v3());
}

// A version-2 file without Kneser-Ney sections. Setting the flag in its header then promises data
// that the file does not hold.
LexiconSource plain_v2() {
  LexiconSource s = count_source(2);
  s.kneser_ney.reset();
  return s;
}

// One file and the full message it must give. The text is a std::string because some cases put the
// sizes of written files into it.
struct FailureCase {
  const char* name;
  // Called inside the loop, so a failure while building the bytes is reported under the case's
  // name.
  std::function<Bytes()> make;
  std::string expected;
};

// Magic and version over zeros, with the checksum field left at zero. That is enough for the cases
// that fail on length, magic or version; the size must leave room for those two fields.
Bytes with_version(std::uint32_t version, std::size_t size) {
  Bytes bytes(size, 0);
  std::memcpy(bytes.data(), "IMLX", 4);
  put<std::uint32_t>(bytes, kVersionAt, version);
  return bytes;
}

// The cases follow the open from the outside in: 40 bytes for the common header, the magic, the
// version, the full header of that version (80 bytes for 2, 136 for 5), then the sections. A
// length error names the bytes needed up to the first part that does not fit, then the actual
// size.
TEST(LexiconOpen, EachEarlyCheckFailsWithItsText) {
  const std::vector<FailureCase> cases = {
      {"39 bytes", [] { return with_version(3, 39); }, "词库截断或头部计数损坏(需 40 字节,实际 39)"},
      {"empty file", [] { return Bytes{}; }, "词库截断或头部计数损坏(需 40 字节,实际 0)"},
      {"not IMLX",
       [] {
         // Exactly 40 bytes, so the first length check passes and the wrong magic is what gets
         // reported.
         Bytes b = with_version(1, 40);
         b[3] = 'Y';
         return b;
       },
       "不是 IMLX 词库文件"},
      {"version 0", [] { return with_version(0, 200); }, "不支持的词库版本 0"},
      {"version 6", [] { return with_version(6, 200); }, "不支持的词库版本 6"},
      {"version 2 header cut", [] { return with_version(2, 79); },
       "词库截断或头部计数损坏(需 80 字节,实际 79)"},
      {"version 5 header cut", [] { return with_version(5, 135); },
       "词库截断或头部计数损坏(需 136 字节,实际 135)"},
      {"last empty section cut",
       [] {
         // Even a section without entries must start within the file: its position is 120, and 119
         // bytes do not reach it.
         Bytes b = empty_v3();
         b.pop_back();
         tolv::tools::seal_checksum(b);
         return b;
       },
       "词库截断或头部计数损坏(需 120 字节,实际 119)"},
      {"word count beyond the file",
       [] {
         Bytes b = empty_v3();
         // 1000 words need 1001 offsets, because the table also stores the end of the last word:
         // 96 + 1001 * 4 = 4100.
         put<std::uint32_t>(b, kWordCountAt, 1000);
         tolv::tools::seal_checksum(b);
         return b;
       },
       "词库截断或头部计数损坏(需 4100 字节,实际 120)"},
      {"word blob beyond the file",
       [] {
         Bytes b = written(count_source(3));
         // The last offset is also the length of the word text. The five offsets end at 116 and
         // the text is counted from 120, so 120 + 5000 = 5120 bytes are needed.
         put<std::uint32_t>(b, 96 + 4 * 4, 5000);  // last word offset
         tolv::tools::seal_checksum(b);
         return b;
       },
       "词库截断或头部计数损坏(需 5120 字节,实际 " + std::to_string(written(count_source(3)).size()) + ")"},
      {"Kneser-Ney sections beyond the file",
       [] {
         Bytes b = written(plain_v2());
         put<std::uint32_t>(b, kFlagsAt, kFlagKneserNey);
         tolv::tools::seal_checksum(b);
         return b;
       },
       // The continuation counts (4 words) are the first section past the end.
       "词库截断或头部计数损坏(需 " + std::to_string(written(plain_v2()).size() + 16) + " 字节,实际 " +
           std::to_string(written(plain_v2()).size()) + ")"},
      {"version 4 reserved flag",
       [] {
         Bytes b = written(count_source(4));
         // The value 3 sets two flag bits. The file is otherwise complete, so the refusal concerns
         // the flags and carries the "invalid model" prefix instead of the length text.
         put<std::uint32_t>(b, kFlagsAt, 3);
         tolv::tools::seal_checksum(b);
         return b;
       },
       "词库模型无效: reserved flag bit set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(open_bytes(c.make()).error, c.expected);
  }
}

// Starts at version 2, the first with a checksum.
TEST(LexiconOpen, ChecksumTextShowsComputedThenStoredAndVerifyOffSkipsIt) {
  for (std::uint32_t version = 2; version <= 5; ++version) {
    SCOPED_TRACE(version);
    Bytes bytes = written(version == 5 ? probability_source() : count_source(version));
    std::uint64_t computed = 0;
    // The writer's checksum is read before it is overwritten. It remains the correct sum
    // afterwards, as the field itself is not part of what is summed.
    std::memcpy(&computed, bytes.data() + kChecksumAt, 8);
    put<std::uint64_t>(bytes, kChecksumAt, 0xabcdef);
    char hex[32];
    // %llx prints lower-case digits without leading zeros, the form the message uses. The cast
    // matches the format on platforms where the 64-bit type is unsigned long.
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(computed));
    EXPECT_EQ(open_bytes(bytes).error, std::string("词库损坏(校验和 ") + hex + " ≠ 0xabcdef)");
    // The same damaged bytes open once verification is off, which shows that the checksum was
    // their only defect.
    EXPECT_EQ(open_bytes(bytes, false).error, "");
  }
}

TEST(LexiconOpen, ChecksumCoversTheBodyOrEverythingButTheFieldInVersion5) {
  // A header byte outside the checksum field changes the version-5 sum only.
  Bytes v3 = written(count_source(3));
  // The changed byte belongs to a header field that version 3 does not sum, so the file opens with
  // an altered discount.
  v3[kBiDiscountAt] ^= 1;
  EXPECT_EQ(open_bytes(v3).error, "");
  Bytes v5 = written(probability_source());
  // 0x5a becomes 0x5b, so the identity is still not all zeros and only the checksum can object.
  v5[kSourceIdentityAt] ^= 1;
  EXPECT_TRUE(open_bytes(v5).error.starts_with("词库损坏(校验和 "));
  // Trailing bytes are allowed and covered.
  Bytes tail = written(count_source(4));
  tail.push_back(7);
  EXPECT_TRUE(open_bytes(tail).error.starts_with("词库损坏(校验和 "));
  // Sealing takes the extra byte into the sum; after that the longer file is accepted.
  tolv::tools::seal_checksum(tail);
  EXPECT_EQ(open_bytes(tail).error, "");
  // Version 1 has no checksum at all.
  Bytes v1 = written(count_source(1));
  v1.back() ^= 0xff;
  EXPECT_EQ(open_bytes(v1).error, "");
}

TEST(LexiconOpen, ChecksumReadInPiecesCoversFilesBeyondOneBuffer) {
  // Reads of 64 KiB: a file of several, its last one short.
  for (const std::uint32_t version : {3u, 5u}) {
    SCOPED_TRACE(version);
    LexiconSource source = version == 5 ? probability_source() : count_source(3);
    // The rows and their evidence go together, since evidence belongs to a bigram context. What
    // remains grows with the words alone.
    source.bigrams.clear();
    source.trigrams.clear();
    source.bigram_evidence.clear();
    source.kneser_ney.reset();
    // Six-digit numbers keep the words distinct and of equal length. Their text alone is 30,000 *
    // 7 = 210,000 bytes, more than the 196,608 required below.
    for (int i = 0; i < 30000; ++i) source.words.push_back({"w" + std::to_string(100000 + i), 1});
    const Bytes good = written(source);
    ASSERT_GT(good.size(), 3u * 64 * 1024);
    const testing::TempDir dir;
    testing::write_bytes(dir / "x.imlx", good);
    const UniqueFd fd(::open((dir / "x.imlx").c_str(), O_RDONLY | O_CLOEXEC));
    const auto computed = compute_checksum_at(fd.get(), good.size(), version);
    ASSERT_TRUE(computed);
    // Summing piece by piece from the descriptor must equal summing the whole buffer in memory,
    // for both ways of choosing the covered bytes.
    EXPECT_EQ(*computed, compute_checksum(good, version));
    EXPECT_EQ(open_bytes(good).error, "");
    // Offsets 65,535 and 65,536 lie on either side of the 64 KiB mark, and the last byte falls in
    // the short final read. A piece skipped or cut at its edge would let one of these changes
    // through.
    for (const std::size_t at : {std::size_t{64 * 1024 - 1}, std::size_t{64 * 1024}, good.size() - 1}) {
      SCOPED_TRACE(at);
      Bytes damaged = good;
      damaged[at] ^= 1;
      EXPECT_TRUE(open_bytes(damaged).error.starts_with("词库损坏(校验和 "));
    }
    // A file that ends before the size given is a read error, not a sum.
    EXPECT_FALSE(compute_checksum_at(fd.get(), good.size() + 1, version));
  }
}

// Both messages are the system's error text after "IO: ". On Linux a directory can be opened
// read-only without error, so its refusal has to come from a step after that.
TEST(LexiconOpen, MissingFileIsAnIoError) {
  const testing::TempDir dir;
  auto lex = Lexicon::open(dir / "absent.imlx");
  ASSERT_FALSE(lex.ok());
  EXPECT_EQ(lex.error().message(), "IO: No such file or directory");
  auto directory = Lexicon::open(dir.path());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().message(), "IO: Is a directory");
}

// Applies `patch` to a valid version-5 file (its sections known), then seals
// the checksum so that only the structure check can fail.
struct V5Case {
  const char* name;
  // Receives the section positions of the unpatched file, so it may overwrite bytes but must not
  // insert or remove any.
  std::function<void(Bytes&, const Sections&)> patch;
  // The message without its common prefix, which the loop adds.
  std::string detail;
};

// Row patches count in 8-byte rows of word id, then coefficient: bi_rows + 12 is the coefficient
// of the second row, and 600,000,001 there makes the sum of context 中 1,000,000,001. Word offsets
// start as 0, 3, 9, 12, 15, so zeroing the third puts it below the second. Bigram row offsets are
// 0, 2, 3, and an end of 2 no longer matches the three rows.
TEST(LexiconOpen, EachVersion5CheckFailsWithItsDetail) {
  const std::vector<V5Case> cases = {
      {"KN flag", [](Bytes& b, const Sections&) { put<std::uint32_t>(b, kFlagsAt, 1); },
       "probability model has KN or unknown flags"},
      {"unknown flag", [](Bytes& b, const Sections&) { put<std::uint32_t>(b, kFlagsAt, 4); },
       "probability model has KN or unknown flags"},
      {"model kind", [](Bytes& b, const Sections&) { put<std::uint32_t>(b, kModelKindAt, 2); },
       "unknown probability model kind"},
      {"scale", [](Bytes& b, const Sections&) { put<std::uint32_t>(b, kProbScaleAt, 1000); },
       "unsupported probability scale"},
      {"lang", [](Bytes& b, const Sections&) { b[kLangAt] = 'j'; },
       "source-discounted model requires Chinese assets"},
      {"lang byte 50", [](Bytes& b, const Sections&) { b[50] = 'x'; },
       "source-discounted model requires Chinese assets"},
      {"discount", [](Bytes& b, const Sections&) { put<double>(b, kTriDiscountAt, 0.5); },
       "probability model cannot contain KN metadata"},
      {"cont total", [](Bytes& b, const Sections&) { b[79] = 1; },
       "probability model cannot contain KN metadata"},
      {"identity", [](Bytes& b, const Sections&) { std::memset(b.data() + kSourceIdentityAt, 0, 32); },
       "missing asset source identity"},
      {"reserved bytes", [](Bytes& b, const Sections&) { b[90] = 1; }, "reserved header bytes must be zero"},
      {"prior mass", [](Bytes& b, const Sections&) { put<std::uint64_t>(b, kUniTotalAt, 99); },
       "lexical prior mass"},
      {"word offset start", [](Bytes& b, const Sections& s) { put<std::uint32_t>(b, s.word_offsets, 1); },
       "offset endpoints"},
      {"word offsets back", [](Bytes& b, const Sections& s) { put<std::uint32_t>(b, s.word_offsets + 8, 0); },
       "nonmonotonic offsets"},
      {"phrase offset start", [](Bytes& b, const Sections& s) { put<std::uint32_t>(b, s.phrase_offsets, 2); },
       "offset endpoints"},
      {"bigram row offset end",
       [](Bytes& b, const Sections& s) { put<std::uint32_t>(b, s.bi_row_offsets + 4 * s.bi_ctxs, 2); },
       "offset endpoints"},
      {"bigram context beyond words",
       [](Bytes& b, const Sections& s) { put<std::uint32_t>(b, s.bi_ctx_ids, 4); },
       "context identifiers or ordering"},
      {"bigram contexts equal",
       [](Bytes& b, const Sections& s) { put<std::uint32_t>(b, s.bi_ctx_ids + 4, 0); },
       "context identifiers or ordering"},
      {"empty row",
       [](Bytes& b, const Sections& s) {
         // Context 0 gets rows [0, 0) and context 1 rows [0, 3).
         put<std::uint32_t>(b, s.bi_row_offsets + 4, 0);
       },
       "empty stored probability row"},
      {"row word beyond words", [](Bytes& b, const Sections& s) { put<std::uint32_t>(b, s.bi_rows, 4); },
       "probability rows must have unique ordered word IDs and positive coefficients"},
      {"rows unordered", [](Bytes& b, const Sections& s) { put<std::uint32_t>(b, s.bi_rows + 8, 0); },
       "probability rows must have unique ordered word IDs and positive coefficients"},
      {"zero coefficient", [](Bytes& b, const Sections& s) { put<std::uint32_t>(b, s.bi_rows + 4, 0); },
       "probability rows must have unique ordered word IDs and positive coefficients"},
      {"sum above one",
       [](Bytes& b, const Sections& s) { put<std::uint32_t>(b, s.bi_rows + 12, 600'000'001); },
       "observed probability exceeds one"},
      {"evidence zero total", [](Bytes& b, const Sections& s) { put<double>(b, s.bi_evidence, 0.0); },
       "invalid undiscounted context evidence"},
      {"evidence NaN observed",
       [](Bytes& b, const Sections& s) { put<double>(b, s.bi_evidence + 8, std::nan("")); },
       "invalid undiscounted context evidence"},
      {"evidence observed above total",
       [](Bytes& b, const Sections& s) { put<double>(b, s.bi_evidence + 8, 1.5); },
       "invalid undiscounted context evidence"},
      {"mass above evidence bound",
       // Context 0 stores mass 1; observed/total 0.5 no longer bounds it.
       [](Bytes& b, const Sections& s) { put<double>(b, s.bi_evidence + 8, 0.5); },
       "invalid undiscounted context evidence"},
      {"trigram row beyond words", [](Bytes& b, const Sections& s) { put<std::uint32_t>(b, s.tri_rows, 9); },
       "probability rows must have unique ordered word IDs and positive coefficients"},
      {"trigram context beyond words",
       [](Bytes& b, const Sections& s) { put<std::uint32_t>(b, s.tri_ctxs + 4, 7); },
       "context identifiers or ordering"},
      {"word not UTF-8", [](Bytes& b, const Sections& s) { b[s.word_blob] = 0xff; },
       "word UTF-8 or boundaries"},
      {"words unordered",
       // Word 0 "中" (E4 B8 AD) becomes E4 B8 BF, still UTF-8 but above word 1 "中国".
       [](Bytes& b, const Sections& s) { b[s.word_blob + 2] = 0xbf; }, "empty or unordered vocabulary"},
      {"phrase not UTF-8", [](Bytes& b, const Sections& s) { b[s.phrase_blob] = 0xc0; },
       "word UTF-8 or boundaries"},
  };
  const Bytes valid = written(probability_source());
  auto sections = segments(valid, kV5HeaderSize, false);
  ASSERT_TRUE(sections.ok());
  // The unpatched file must open, otherwise the failures below would prove nothing about their
  // patches.
  ASSERT_EQ(open_bytes(valid).error, "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy, so one patch cannot cause the error expected of the
    // next.
    Bytes bytes = valid;
    c.patch(bytes, *sections);
    tolv::tools::seal_checksum(bytes);
    EXPECT_EQ(open_bytes(bytes).error, "词库模型无效: " + c.detail);
  }
}

// The rows of 中 sum to exactly one, which 3 observed of 3 just allows. Contexts with "no word"
// must pass too, although that marker is not an id below the word count.
TEST(LexiconOpen, Version5EdgeValuesPass) {
  LexiconSource s = probability_source();
  // A sum of exactly one needs observed equal to total.
  s.bigram_evidence = {{std::string("中"), {3.0, 3.0}}};
  // (5, none) style contexts: a trigram context ending in "no word".
  s.trigrams.push_back({"国", std::nullopt, "中", 7});
  s.bigrams.push_back({std::nullopt, "中", 5});
  const Bytes bytes = written(s);
  EXPECT_EQ(open_bytes(bytes).error, "");

  LexiconSource tight = probability_source();
  // 2.9999999 / 3 allows about 999,999,967 of 1,000,000,000, while the rows hold the full
  // 1,000,000,000.
  tight.bigram_evidence = {{std::string("中"), {3.0, 2.9999999}}};
  // The writer refuses the source itself and puts its own prefix before the text the open would
  // give.
  auto refused = tolv::tools::write_lexicon(tight);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "invalid version-5 lexicon: 词库模型无效: invalid undiscounted context evidence");
}

TEST(LexiconOpen, EmptyVocabularyAndZeroMassAreRefusedInVersion5) {
  LexiconSource empty = probability_source();
  // Everything that refers to words is cleared with them, so the empty vocabulary is the only
  // thing left to refuse.
  empty.words.clear();
  empty.bigrams.clear();
  empty.trigrams.clear();
  empty.phrases.clear();
  empty.bigram_evidence.clear();
  auto refused = tolv::tools::write_lexicon(empty);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "invalid version-5 lexicon: 词库模型无效: empty vocabulary");

  LexiconSource zero = probability_source();
  // Four words remain but their total is 0. The error is the same one as for a total that does not
  // match the words.
  for (auto& w : zero.words) w.value = 0;
  auto no_mass = tolv::tools::write_lexicon(zero);
  ASSERT_FALSE(no_mass.ok());
  EXPECT_EQ(no_mass.error().message, "invalid version-5 lexicon: 词库模型无效: lexical prior mass");
}

TEST(LexiconOpen, Version5SourceIdentityHeaderIsReadFromAFile) {
  const testing::TempDir dir;
  // Reuses one path, so each call replaces the previous file. The descriptor is closed when the
  // lambda returns, after the header has been read.
  const auto identity_of = [&](const Bytes& bytes) {
    testing::write_bytes(dir / "x.imlx", bytes);
    const UniqueFd fd(::open((dir / "x.imlx").c_str(), O_RDONLY | O_CLOEXEC));
    return read_v5_source_identity_header(fd.get());
  };
  const Bytes bytes = written(probability_source());
  auto identity = identity_of(bytes);
  ASSERT_TRUE(identity.ok());
  EXPECT_EQ((*identity)[0], 0x5a);

  // 100 bytes end inside the 136-byte header, so this is a read error and not an invalid model.
  auto short_read = identity_of(Bytes(bytes.begin(), bytes.begin() + 100));
  ASSERT_FALSE(short_read.ok());
  EXPECT_EQ(short_read.error().message(), "IO: unexpected end of file");

  Bytes v3 = written(count_source(3));
  // 200 bytes are more than the version-5 header needs, so the refusal comes from the contents and
  // not from a short read.
  v3.resize(200);
  auto wrong = identity_of(v3);
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().message(), "词库模型无效: v5 header");

  // -1 is not a valid descriptor. Only the kind of error is compared, not the system's text.
  const auto unreadable = read_v5_source_identity_header(-1);
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error().kind, OpenError::Kind::kIo);
}

}  // namespace
}  // namespace ime::format
