#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>

#include "owner/writer_ownership/binding.h"

namespace ime::writer_ownership {

// What changes when a file is replaced or edited: a rename of a new file
// with the same size and times still changes `inode`.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;
  std::int64_t changed_seconds = 0;
  std::int64_t changed_nanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
};

// A model file and its ownership record as a writer left them clean, so a
// later writer can skip reading what has not changed. Absent stamps mean no
// file.
struct WriterDiskStamp {
  std::optional<FileStamp> model;
  std::optional<FileStamp> record;
  std::filesystem::path model_path;
  std::filesystem::path record_path;
  Checkpoint checkpoint;

  bool operator==(const WriterDiskStamp&) const = default;
};

// A model file as a reader last saw it.
struct ReadOnlyDiskStamp {
  std::optional<FileStamp> model;
  std::filesystem::path model_path;

  bool operator==(const ReadOnlyDiskStamp&) const = default;
};

// Two stamps are equal only in the same form; paths compare by components.
using CleanDiskStamp = std::variant<WriterDiskStamp, ReadOnlyDiskStamp>;

// The stamp of a regular file, not following a final link; absent when
// there is no such file.
IoResult<std::optional<FileStamp>> stat_regular_stamp(const std::filesystem::path& path);

// The read-only stamp of a model file; nothing when it cannot be taken.
std::optional<CleanDiskStamp> stat_read_only_stamp(const std::filesystem::path& path);

// True when `stamp` is a read-only stamp of `path` and the file is still as
// stamped (or still missing).
bool verify_read_only_unchanged(const std::filesystem::path& path, const CleanDiskStamp& stamp);

}  // namespace ime::writer_ownership
