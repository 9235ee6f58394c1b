#include "owner/writer_ownership/file_stamp.h"

#include <sys/stat.h>

#include <cerrno>

namespace ime::writer_ownership {

IoResult<std::optional<FileStamp>> stat_regular_stamp(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::optional<FileStamp>();
    return model_storage::os_error(errno);
  }
  if (!S_ISREG(status.st_mode)) return model_storage::invalid_data("writer data is not a regular file");
  return std::optional<FileStamp>(FileStamp{
      .size = static_cast<std::int64_t>(status.st_size),
      .device = static_cast<std::int64_t>(status.st_dev),
      .inode = static_cast<std::uint64_t>(status.st_ino),
      .modified_seconds = static_cast<std::int64_t>(status.st_mtim.tv_sec),
      .modified_nanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec),
      .changed_seconds = static_cast<std::int64_t>(status.st_ctim.tv_sec),
      .changed_nanoseconds = static_cast<std::int64_t>(status.st_ctim.tv_nsec),
  });
}

std::optional<CleanDiskStamp> stat_read_only_stamp(const std::filesystem::path& path) {
  auto stamp = stat_regular_stamp(path);
  if (!stamp) return std::nullopt;
  return CleanDiskStamp(ReadOnlyDiskStamp{*stamp, path});
}

bool verify_read_only_unchanged(const std::filesystem::path& path, const CleanDiskStamp& stamp) {
  const auto* read_only = std::get_if<ReadOnlyDiskStamp>(&stamp);
  if (read_only == nullptr || read_only->model_path != path) return false;
  const auto now = stat_regular_stamp(path);
  return now.ok() && *now == read_only->model;
}

}  // namespace ime::writer_ownership
