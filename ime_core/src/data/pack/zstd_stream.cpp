/*
 * Decodes Zstandard data between two callbacks, one that supplies compressed bytes and one that
 * takes decoded ones, through buffers of fixed size. Decoding from memory is the same loop with a
 * span as source and a growing vector as sink. The first frame header is judged before a decoder
 * is even created. Length checking is a separate step after decoding, and may run the loop a
 * second time just to count.
 */
#include "data/pack/zstd_stream.h"

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_getFrameHeader
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace ime::pack {
namespace {

// Far larger than any Zstandard frame header, so the first chunk is enough for check_first_header.
constexpr std::size_t kInputChunk = 1 << 17;

struct DCtxFree {
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

Error header_error(std::string_view text) { return Error("zstd 帧头损坏:" + std::string(text)); }
Error decode_error(std::string_view text) { return Error("zstd 解压失败:" + std::string(text)); }

// Judges the first frame's header before any decoding, so that a damaged
// header or an oversized window is reported as such.
Status check_first_header(std::span<const std::uint8_t> start, int window_log_max) {
  ZSTD_frameHeader header{};
  const std::size_t result = ZSTD_getFrameHeader(&header, start.data(), start.size());
  if (ZSTD_isError(result)) return header_error(ZSTD_getErrorName(result));
  // A positive result is the number of bytes the header would need; empty input ends here as well.
  if (result > 0) return header_error("frame header is cut short");
  // Skippable frames have no window to judge. The limit itself is allowed: with log 23, a window
  // of 8388608 bytes passes.
  if (header.frameType == ZSTD_frame && header.windowSize > (std::uint64_t{1} << window_log_max)) {
    return header_error(ZSTD_getErrorString(ZSTD_error_frameParameter_windowTooLarge));
  }
  return {};
}

}  // namespace

Result<std::uint64_t> decode_stream(const ReadBytes& read, const WriteBytes& write, int window_log_max,
                                    std::uint64_t max_output) {
  std::vector<std::uint8_t> input(kInputChunk);
  IME_TRY_ASSIGN(filled, read(input));
  IME_TRY(check_first_header(std::span(input).first(filled), window_log_max));
  if (max_output == 0) return std::uint64_t{0};

  const std::unique_ptr<ZSTD_DCtx, DCtxFree> context(ZSTD_createDCtx());
  if (!context) throw std::bad_alloc();
  // check_first_header sees only the first frame; this makes the decoder refuse oversized windows
  // in later frames too.
  ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax, window_log_max);
  std::vector<std::uint8_t> output(ZSTD_DStreamOutSize());
  ZSTD_inBuffer in{input.data(), filled, 0};
  // By the ReadBytes contract a short read marks the end, so `read` is not called again after one.
  bool input_ended = filled < input.size();
  std::size_t pending = 1;  // the decoder's hint: 0 once a frame is complete
  std::uint64_t decoded = 0;
  for (;;) {
    // Refilled only when fully consumed, because `read` overwrites the buffer from its start.
    if (in.pos == in.size && !input_ended) {
      IME_TRY_ASSIGN(more, read(input));
      in = {input.data(), more, 0};
      input_ended = more < input.size();
    }
    ZSTD_outBuffer out{output.data(), output.size(), 0};
    pending = ZSTD_decompressStream(context.get(), &out, &in);
    if (ZSTD_isError(pending)) return decode_error(ZSTD_getErrorName(pending));
    if (out.pos > 0) {
      IME_TRY(write(std::span(output).first(out.pos)));
      decoded += out.pos;
      if (decoded >= max_output) return decoded;
    }
    // Done when the input is spent and the decoder has nothing left to flush.
    if (input_ended && in.pos == in.size && out.pos < out.size) break;
  }
  if (pending != 0) return decode_error("frame is cut short");
  return decoded;
}

ReadBytes memory_source(std::span<const std::uint8_t> bytes) {
  // The lambda holds its own shrinking view and advances it on each call, so a source can be
  // drained only once. The bytes are not copied and must outlive it.
  return [bytes](std::span<std::uint8_t> buffer) mutable -> Result<std::size_t> {
    const std::size_t count = std::min(buffer.size(), bytes.size());
    if (count > 0) std::memcpy(buffer.data(), bytes.data(), count);
    bytes = bytes.subspan(count);
    return count;
  };
}

Status require_length(std::uint64_t decoded, std::uint64_t expected, const ReadBytes& reread,
                      int window_log_max) {
  if (decoded == expected) return {};
  if (decoded > expected) {
    const WriteBytes discard = [](std::span<const std::uint8_t>) -> Status { return {}; };
    // `reread` has to start at the beginning of the frame, not be the source already partly
    // drained. If decoding stopped at 4096 with 100 expected and the frame holds 9000, the text
    // says 9000 ≠ 100.
    IME_TRY_ASSIGN(whole, decode_stream(reread, discard, window_log_max, UINT64_MAX));
    decoded = whole;
  }
  return fail("解压长度不符:" + std::to_string(decoded) + " ≠ " + std::to_string(expected));
}

Result<std::vector<std::uint8_t>> zstd_decode(std::span<const std::uint8_t> frame, std::uint64_t expected) {
  std::vector<std::uint8_t> decoded;
  const WriteBytes append = [&decoded](std::span<const std::uint8_t> bytes) -> Status {
    decoded.insert(decoded.end(), bytes.begin(), bytes.end());
    return {};
  };
  // One byte beyond `expected` is allowed, since stopping at `expected` itself could make a longer
  // frame look exact. UINT64_MAX is left alone because adding 1 would wrap to 0, which asks for no
  // output.
  const std::uint64_t limit = expected == UINT64_MAX ? expected : expected + 1;
  IME_TRY_ASSIGN(length, decode_stream(memory_source(frame), append, kMemoryWindowLog, limit));
  IME_TRY(require_length(length, expected, memory_source(frame), kMemoryWindowLog));
  return decoded;
}

}  // namespace ime::pack
