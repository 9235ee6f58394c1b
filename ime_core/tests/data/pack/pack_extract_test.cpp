/*
 * Builds small packs in a temporary folder, hands them to extract and compares the destination
 * with what should be there. The successful cases look at contents, sizes, digests and at files
 * that were in the folder before; the failing ones look at the error text and the state left
 * behind. folder_snapshot lists hidden entries too, so a leftover working folder inside the
 * destination would show up. The failure cases rest on one rule: after an error the disk looks as
 * it did before the call.
 */
#include "data/pack/pack_extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/sha256.h"
#include "lexicon_writer.h"
#include "pack_fixture.h"

namespace ime::pack {
namespace {

using testing::bytes_of;
using testing::folder_snapshot;
using testing::member;
using testing::pack_bytes;
using testing::read_text;
using testing::TempDir;

TEST(PackExtract, WritesEveryMemberAndReportsItsSizeAndDigest) {
  TempDir dir;
  tolv::tools::LexiconSource lexicon;
  lexicon.lang = "latin";
  lexicon.words = {{"hello", 3}, {"world", 4}};
  const auto lexicon_bytes = tolv::tools::write_lexicon(lexicon);
  ASSERT_TRUE(lexicon_bytes.ok());
  // Larger than the 8 MiB window: members stream through it.
  std::string big;
  // The loop stops with the line that brings the text to 12 MiB, one and a half times the window,
  // so a chunk lost or repeated while streaming would change the size and digest compared below.
  for (int i = 0; big.size() < (12u << 20); ++i) big += "line " + std::to_string(i % 977) + "\n";
  const std::string keymap = "teh\tthe\n";
  testing::write_bytes(dir / "latin.imp",
                       pack_bytes({tolv::tools::compressed_member("latin.imlx", *lexicon_bytes),
                                   member("latin_keymap.tsv", keymap), member("big.txt", big), member("empty", "")}));

  const auto destination = dir / "packs" / "latin";
  const auto extracted = extract(dir / "latin.imp", destination);
  ASSERT_TRUE(extracted.ok()) << extracted.error().message;
  EXPECT_EQ(extracted->meta.lang, "latin");
  EXPECT_EQ(extracted->meta.version, "2024.1");
  EXPECT_EQ(extracted->meta.built_at, 1717171717u);

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"latin.imlx", std::string(lexicon_bytes->begin(), lexicon_bytes->end())},
      {"latin_keymap.tsv", keymap},
      {"big.txt", big},
      {"empty", ""}};
  ASSERT_EQ(extracted->files.size(), expected.size());
  // Compared index by index, so the report must keep the order of the pack's table. The size is
  // that of the decoded content, not of the stored frame, and the empty member must be reported
  // and written like the others.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [name, content] = expected[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(extracted->files[i].name, name);
    EXPECT_EQ(extracted->files[i].size, content.size());
    EXPECT_EQ(extracted->files[i].sha256, to_hex(sha256(content)));
    EXPECT_EQ(read_text(destination / name), content);
  }
  EXPECT_EQ(folder_snapshot(destination).size(), 4u) << "no staging folder is left";
}

TEST(PackExtract, AnEmptyPackCreatesTheFolderAndNothingElse) {
  TempDir dir;
  const auto empty = pack_bytes({});
  // A pack without members is still a 96-byte header and a 48-byte table; checking this first
  // shows that the input really has no payload.
  ASSERT_EQ(empty.size(), 96u + 48u);
  testing::write_bytes(dir / "empty.imp", empty);
  const auto extracted = extract(dir / "empty.imp", dir / "a" / "b");
  ASSERT_TRUE(extracted.ok()) << extracted.error().message;
  EXPECT_TRUE(extracted->files.empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b"));
  EXPECT_TRUE(folder_snapshot(dir / "a" / "b").empty());
}

TEST(PackExtract, ReplacesFilesOfTheSameNameAndKeepsTheRest) {
  TempDir dir;
  testing::write_bytes(dir / "p.imp", pack_bytes({member("a", "new a"), member("b", "new b")}));
  std::filesystem::create_directory(dir / "dest");
  std::ofstream(dir / "dest" / "a") << "old a";
  std::ofstream(dir / "dest" / "keep") << "mine";
  // The link points at a file that must survive. Writing through it would turn "keep" into "new
  // b", which the snapshot below would show.
  std::filesystem::create_symlink("keep", dir / "dest" / "b");
  ASSERT_TRUE(extract(dir / "p.imp", dir / "dest").ok());
  EXPECT_EQ(folder_snapshot(dir / "dest"),
            (std::map<std::string, std::string>{{"a", "new a"}, {"b", "new b"}, {"keep", "mine"}}));
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "dest" / "b")) << "the link itself is replaced";
}

TEST(PackExtract, AFailureWhileMovingIntoPlacePutsEveryFileBack) {
  TempDir dir;
  testing::write_bytes(dir / "p.imp", pack_bytes({member("a", "new a"), member("b", "new b"), member("c", "c")}));
  const auto destination = dir / "dest";
  // A folder that is not empty stands where the pack's "b" has to go, so placing that file fails.
  // "a" comes before it in the table and may already have been replaced by then, which is why "old
  // a" must come back; "c" must not appear at all.
  std::filesystem::create_directories(destination / "b" / "inside");
  std::ofstream(destination / "a") << "old a";
  const auto before = folder_snapshot(destination);
  const auto extracted = extract(dir / "p.imp", destination);
  ASSERT_FALSE(extracted.ok());
  EXPECT_EQ(extracted.error().message, (destination / "b").string() + ": Is a directory");
  EXPECT_EQ(folder_snapshot(destination), before);
}

TEST(PackExtract, AFailedExtractionRemovesTheFoldersItCreated) {
  TempDir dir;
  auto bad = member("a", "alpha");
  // The table now claims 99 bytes for a frame that decodes to the 5 bytes of "alpha", so the
  // failure shows up while the content is being decoded.
  bad.size = 99;
  testing::write_bytes(dir / "bad.imp", pack_bytes({bad}));
  const auto result = extract(dir / "bad.imp", dir / "new" / "deeper" / "dest");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "解压长度不符:5 ≠ 99");
  // None of the three folder levels existed before the call, so checking the outermost one covers
  // them all.
  EXPECT_FALSE(std::filesystem::exists(dir / "new"));
}

TEST(PackExtract, RefusesADestinationThatIsAFileOrAMissingPack) {
  TempDir dir;
  testing::write_bytes(dir / "p.imp", pack_bytes({member("a", "alpha")}));
  std::ofstream(dir / "file") << "x";
  const auto onto_file = extract(dir / "p.imp", dir / "file");
  ASSERT_FALSE(onto_file.ok());
  EXPECT_EQ(onto_file.error().message, (dir / "file").string() + ": Not a directory");
  EXPECT_EQ(read_text(dir / "file"), "x");

  const auto missing = extract(dir / "none.imp", dir / "dest");
  ASSERT_FALSE(missing.ok());
  // Extraction puts its own prefix before the path and system text; peek reports the same failure
  // without that prefix.
  EXPECT_EQ(missing.error().message, "读分发包失败:" + (dir / "none.imp").string() + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(dir / "dest"));
}

}  // namespace
}  // namespace ime::pack
