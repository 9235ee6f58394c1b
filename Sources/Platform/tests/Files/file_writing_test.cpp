/*
 * Tests the atomic replacement of a file and the moving aside of a damaged one. Each test starts
 * from a fresh folder and looks at the result on disk: the bytes, the mode and the names left in
 * the folder.
 */
#include "Platform/Files/file_writing.h"

#include <fstream>

#include <gtest/gtest.h>

#include "Platform/Files/folders.h"
#include "Platform/tests/Files/test_files.h"

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

using testing::contents;

fs::path freshFolder(const std::string& name) {
  return testing::freshFolder(Folders::applicationSupport() / "file_writing" / name);
}

TEST(FileWriting, ReplacesTheFileWholeAndPrivatelyLeavingNoTemporaryBehind) {
  const auto folder = freshFolder("replace");
  const auto file = folder / "state.json";
  {
    std::ofstream(file) << "old contents that are longer than the new";
  }
  // Opened up to 0777 first, so the owner-only mode found later cannot have come from the old
  // file.
  fs::permissions(file, fs::perms::all);
  // The length counts 3 + 1 + 5 bytes; without it the string would end at the zero byte.
  const std::string bytes("new\0bytes", 9);

  ASSERT_TRUE(writeFileAtomically(file, bytes));

  EXPECT_EQ(contents(file), bytes);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A single name in the listing proves that no temporary file is left.
  EXPECT_EQ(names, std::vector<fs::path>{"state.json"});
}

TEST(FileWriting, ReportsAFolderThatIsNotThere) {
  const auto folder = freshFolder("missing");
  EXPECT_FALSE(writeFileAtomically(folder / "absent" / "state.json", "bytes"));
  // The failed write must not create the absent folder either.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST(FileWriting, ReportsARenameOntoAFolderAndRemovesItsTemporary) {
  const auto folder = freshFolder("onto_folder");
  // A file cannot be renamed onto a folder, so the write fails at its last step, when the
  // temporary already exists.
  fs::create_directories(folder / "state.json" / "inside");
  EXPECT_FALSE(writeFileAtomically(folder / "state.json", "bytes"));
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<fs::path>{"state.json"});
}

TEST(FileWriting, MovingAsideKeepsEveryEarlierCopy) {
  const auto folder = freshFolder("aside");
  const auto file = folder / "phrases.json";
  std::vector<fs::path> asides;
  for (const char* bytes : {"first", "second", "third"}) {
    // The unnamed stream closes at the end of this statement, so the bytes are written before the
    // file is moved.
    std::ofstream(file) << bytes;
    const auto aside = moveAside(file, "corrupt");
    ASSERT_TRUE(aside.has_value());
    asides.push_back(*aside);
    EXPECT_FALSE(fs::exists(file));
  }
  // The first copy takes the plain suffix and later ones count from 2, so no earlier copy is
  // overwritten.
  EXPECT_EQ(asides, (std::vector<fs::path>{folder / "phrases.json.corrupt", folder / "phrases.json.corrupt.2",
                                           folder / "phrases.json.corrupt.3"}));
  EXPECT_EQ(contents(asides[0]), "first");
  EXPECT_EQ(contents(asides[2]), "third");
  EXPECT_FALSE(moveAside(folder / "missing.json", "corrupt").has_value());
}

}  // namespace
}  // namespace tolv::platform
