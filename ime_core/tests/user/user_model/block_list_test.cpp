/*
 * Checks how block list text is split into blocked words and blocked associations, and how bad
 * input is reported. Parsing goes on past bad lines: malformed ones are skipped silently, while
 * invalid UTF-8 also sets `problem`. Reading from disk adds the cases of a missing path and an
 * unreadable one.
 */
#include "user/user_model/block_list.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace ime::user_model {
namespace {

using Texts = std::set<std::string, std::less<>>;

// Both kinds enter `blocked`, but only block_word lines enter `block_word`. A text of several
// words blocks its neighbouring pairs under either kind: "one two  three" gives one-two and
// two-three but not one-three, and its double space is kept in `blocked`. The last line counts
// without a newline.
TEST(BlockList, ParsesKindsAndSkipsMalformedLines) {
  const BlockList list = parse_block_list(
      "  bad\tblock_word\t extra field\r\n"
      "# comment\tblock_word\n"
      "\n"
      "single field\n"
      "Upper\tBlock_Word\n"
      "one two  three\tblock_assoc\n"
      "solo\tblock_word\n"
      "a b\tblock_word");
  EXPECT_EQ(list.block_word, (Texts{"a b", "bad", "solo"}));
  EXPECT_EQ(list.blocked, (Texts{"a b", "bad", "one two  three", "solo"}));
  ASSERT_EQ(list.block_assoc.size(), 3u);
  EXPECT_EQ(list.block_assoc.at("one"), (Texts{"two"}));
  EXPECT_EQ(list.block_assoc.at("two"), (Texts{"three"}));
  EXPECT_EQ(list.block_assoc.at("a"), (Texts{"b"}));
  EXPECT_FALSE(list.problem);
}

// Outer white space is trimmed, but inner characters stay as written in `blocked`; they only mark
// where words split for the associations.
TEST(BlockList, TrimsAndSplitsAtUnicodeWhiteSpace) {
  // U+3000 ideographic space, U+00A0 no-break space, U+2003 em space.
  const BlockList list = parse_block_list(
      "\u3000\u4f60\u597d\u3000\u4e16\u754c\tblock_assoc\u3000\n"
      "x\u00a0y\u2003z\tblock_word\n");
  EXPECT_EQ(list.blocked, (Texts{"\u4f60\u597d\u3000\u4e16\u754c", "x\u00a0y\u2003z"}));
  EXPECT_EQ(list.block_word, (Texts{"x\u00a0y\u2003z"}));
  ASSERT_EQ(list.block_assoc.size(), 3u);
  EXPECT_EQ(list.block_assoc.at("\u4f60\u597d"), (Texts{"\u4e16\u754c"}));
  EXPECT_EQ(list.block_assoc.at("x"), (Texts{"y"}));
  EXPECT_EQ(list.block_assoc.at("y"), (Texts{"z"}));
}

TEST(BlockList, KeepsValidLinesAndReportsLinesThatAreNotUtf8) {
  // The bad byte costs its own line only, and lines are numbered from 1 in the message.
  const BlockList list = parse_block_list("good\tblock_word\nbad\xff\tblock_word\nalso\tblock_word\n");
  EXPECT_EQ(list.block_word, (Texts{"also", "good"}));
  ASSERT_TRUE(list.problem);
  EXPECT_NE(list.problem->find("line 2"), std::string::npos) << *list.problem;
}

TEST(BlockList, MissingFileIsAbsentButUnreadableFileIsReported) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("block_list_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const BlockList missing = read_block_list(dir / "missing.txt");
  EXPECT_TRUE(missing.blocked.empty());
  EXPECT_FALSE(missing.problem);

  // A directory exists but cannot be read as a list, so it is reported, unlike a missing file.
  const BlockList directory = read_block_list(dir);
  EXPECT_TRUE(directory.blocked.empty());
  EXPECT_TRUE(directory.problem);

  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // read. The bytes 0xc0 0xaf are an overlong form, which UTF-8 forbids.
  std::ofstream(dir / "list.txt", std::ios::binary) << "x\tblock_word\n\xc0\xaf\tblock_word\n";
  const BlockList file = read_block_list(dir / "list.txt");
  EXPECT_EQ(file.block_word, (Texts{"x"}));
  ASSERT_TRUE(file.problem);
  EXPECT_NE(file.problem->find("list.txt"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ime::user_model
