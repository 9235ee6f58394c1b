/*
 * Checks that readFile returns the whole contents of a regular file, also through a link, and
 * nullopt for a folder, a pipe or a missing path. An empty file gives an empty string, not
 * nullopt.
 */
#include "Platform/Files/file_reading.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Platform/Files/file_writing.h"
#include "Platform/Files/folders.h"

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

TEST(FileReading, ReadsRegularFilesOnlyAndNeverBlocksOrThrows) {
  const auto folder = Folders::applicationSupport() / "file_reading";
  fs::remove_all(folder);
  fs::create_directories(folder / "folder");
  // The explicit length 3 keeps the zero byte in the string.
  const std::string bytes = std::string("a\0b", 3) + std::string(200'000, 'x');
  ASSERT_TRUE(writeFileAtomically(folder / "file", bytes));
  ASSERT_TRUE(writeFileAtomically(folder / "empty", ""));
  // No writer ever opens this pipe, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  fs::create_symlink("file", folder / "link");

  EXPECT_EQ(readFile(folder / "file"), bytes);
  EXPECT_EQ(readFile(folder / "link"), bytes);
  EXPECT_EQ(readFile(folder / "empty"), "");
  EXPECT_EQ(readFile(folder / "missing"), std::nullopt);
  EXPECT_EQ(readFile(folder / "folder"), std::nullopt);
  EXPECT_EQ(readFile(folder / "fifo"), std::nullopt);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tolv::platform
