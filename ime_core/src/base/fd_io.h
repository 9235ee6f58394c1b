#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>

namespace ime {

// Writes every byte, retrying short writes and EINTR. False with errno set
// when a write fails.
bool write_all(int fd, std::span<const std::uint8_t> bytes);

// Reads at `offset` until `buffer` is full or the file ends, retrying short
// reads and EINTR. The byte count, or -1 with errno set.
ssize_t read_full_at(int fd, std::span<std::uint8_t> buffer, std::uint64_t offset);

}  // namespace ime
