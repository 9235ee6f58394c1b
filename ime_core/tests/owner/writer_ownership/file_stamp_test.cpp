/*
 * Checks the stamps that tell whether a model file is still the one seen earlier.
 * stat_regular_stamp describes a path at one moment, and stat_read_only_stamp wraps that for
 * verify_read_only_unchanged, which looks at the path again. The tests replace, rewrite, remove
 * and recreate files in a temporary folder between taking a stamp and checking it.
 */
#include "owner/writer_ownership/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace ime::writer_ownership {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(FileStamp, StampsRegularFilesOnly) {
  testing::TempDir dir;
  // An absent file is a successful answer without a stamp; errors are kept for something that
  // exists but is no regular file.
  EXPECT_FALSE(*stat_regular_stamp(dir / "absent"));
  write_file(dir / "model.json", "abc");
  const auto stamp = stat_regular_stamp(dir / "model.json");
  ASSERT_TRUE(stamp.ok() && stamp->has_value());
  EXPECT_EQ((*stamp)->size, 3);
  fs::create_symlink(dir / "model.json", dir / "link.json");
  // The link leads to a regular file and is refused all the same, so the last name of the path is
  // not followed.
  for (const fs::path& odd : {dir.path(), dir / "link.json"}) {
    SCOPED_TRACE(odd.string());
    const auto refused = stat_regular_stamp(odd);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "writer data is not a regular file");
  }
}

// A replacement with the same size and times is still told apart.
TEST(FileStamp, ReplacementWithEqualSizeAndTimesDiffers) {
  testing::TempDir dir;
  write_file(dir / "model.json", "same");
  const auto before = **stat_regular_stamp(dir / "model.json");
  write_file(dir / "copy.json", "same");
  // The first entry sets the access time and the second the modification time, both to the
  // original's modification time.
  const struct timespec times[2] = {{before.modified_seconds, before.modified_nanoseconds},
                                    {before.modified_seconds, before.modified_nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "copy.json").c_str(), times, 0), 0);
  // Both files existed at the same time, so their inodes differ, and the rename carries the copy's
  // inode to the model's name.
  fs::rename(dir / "copy.json", dir / "model.json");
  const auto after = **stat_regular_stamp(dir / "model.json");
  EXPECT_EQ(after.size, before.size);
  EXPECT_EQ(after.modified_seconds, before.modified_seconds);
  EXPECT_EQ(after.modified_nanoseconds, before.modified_nanoseconds);
  EXPECT_NE(after.inode, before.inode);
  EXPECT_NE(after, before);
}

TEST(ReadOnlyStamp, HoldsWhileTheFileStaysAsStamped) {
  testing::TempDir dir;
  const fs::path model = dir / "model.json";
  write_file(model, "one");
  const auto stamp = stat_read_only_stamp(model);
  ASSERT_TRUE(stamp);
  EXPECT_TRUE(verify_read_only_unchanged(model, *stamp));
  EXPECT_FALSE(verify_read_only_unchanged(dir / "other.json", *stamp));
  // Holds the same file data as the read-only stamp but in the writer's form, so its kind alone
  // makes the check below fail.
  const CleanDiskStamp writer_form = WriterDiskStamp{
      std::get<ReadOnlyDiskStamp>(*stamp).model, std::nullopt, model, dir / ".model.json.ownership.json", {}};
  EXPECT_FALSE(verify_read_only_unchanged(model, writer_form));
  EXPECT_NE(writer_form, *stamp);

  // The new text is as long as the old and written into the same file, so neither size nor inode
  // can reveal this change.
  write_file(model, "two");
  EXPECT_FALSE(verify_read_only_unchanged(model, *stamp));
  fs::remove(model);
  EXPECT_FALSE(verify_read_only_unchanged(model, *stamp));

  // A stamp of no file holds until a file appears.
  const auto missing = stat_read_only_stamp(model);
  ASSERT_TRUE(missing);
  EXPECT_TRUE(verify_read_only_unchanged(model, *missing));
  write_file(model, "three");
  EXPECT_FALSE(verify_read_only_unchanged(model, *missing));

  fs::remove(model);
  fs::create_directory(model);
  EXPECT_FALSE(stat_read_only_stamp(model));
}

}  // namespace
}  // namespace ime::writer_ownership
