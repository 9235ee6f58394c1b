#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/result.h"

namespace ime::pack {

// Window limits of the decoder, as powers of two: members streamed to disk
// may ask for at most 8 MiB, members read into memory for at most 128 MiB.
inline constexpr int kStreamWindowLog = 23;
inline constexpr int kMemoryWindowLog = 27;

// Fills the buffer from the start with compressed bytes and returns how many
// it wrote; fewer than asked only at the end of the input.
using ReadBytes = std::function<Result<std::size_t>(std::span<std::uint8_t> buffer)>;
using WriteBytes = std::function<Status(std::span<const std::uint8_t> bytes)>;

// Decodes the Zstandard frames of `read` into `write` and returns the
// decoded length. Stops early, successfully, once `max_output` bytes or more
// were written (with 0, right after the first header is judged) (the count may then pass it by part of one
// block), so that a frame larger than its declared size never fills memory or disk. Failures: "zstd
// 帧头损坏:" + the decoder's text for a first frame header that is invalid, cut short or asks for a larger
// window; "zstd 解压失败:" + the decoder's text for the rest; errors of `read` and `write` unchanged.
Result<std::uint64_t> decode_stream(const ReadBytes& read, const WriteBytes& write, int window_log_max,
                                    std::uint64_t max_output);

// Decodes a whole frame held in memory (window up to 128 MiB) and requires
// exactly `expected` bytes: "解压长度不符:<decoded> ≠ <expected>" otherwise.
Result<std::vector<std::uint8_t>> zstd_decode(std::span<const std::uint8_t> frame, std::uint64_t expected);

// The source over bytes in memory.
ReadBytes memory_source(std::span<const std::uint8_t> bytes);

// "解压长度不符:<decoded> ≠ <expected>" unless `decoded` is `expected`. A
// `decoded` above `expected` is taken for a count that `decode_stream`
// stopped early: the frame is decoded once more from `reread`, only counted,
// so that the text names its whole decoded length.
Status require_length(std::uint64_t decoded, std::uint64_t expected, const ReadBytes& reread,
                      int window_log_max);

}  // namespace ime::pack
