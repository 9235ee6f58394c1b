/*
 * Finds the end of a gzip member header and inflates the data behind it piece by piece, handing
 * the output to a callback. feed() collects bytes in headerBuf_ until gzipHeaderLength() can tell
 * the length, then sends the rest and later pieces to inflate(). The zlib state carries over
 * between calls, so pieces must come in file order and one object serves one member.
 */
#include "TolvCore/Packs/gzip_inflater.h"

#include <zlib.h>

namespace tolv::core::MiniTar {
namespace {

constexpr unsigned char kFlagHeaderCrc = 0x02;
constexpr unsigned char kFlagExtra = 0x04;
constexpr unsigned char kFlagName = 0x08;
constexpr unsigned char kFlagComment = 0x10;
constexpr std::size_t kFixedHeader = 10;

}  // namespace

struct GzipInflater::Stream {
  // Zeroed because inflateInit2() reads the allocator fields; null ones select zlib's own
  // allocator.
  z_stream z{};
  ~Stream() { inflateEnd(&z); }
};

Result<std::unique_ptr<GzipInflater>, MiniTarError> GzipInflater::make() {
  auto stream = std::make_unique<Stream>();
  // Negative window bits: raw DEFLATE, the gzip framing is read here.
  if (inflateInit2(&stream->z, -MAX_WBITS) != Z_OK) return MiniTarError::badGzip("解压器初始化失败");
  return std::unique_ptr<GzipInflater>(new GzipInflater(std::move(stream)));
}

GzipInflater::GzipInflater(std::unique_ptr<Stream> stream)
    : stream_(std::move(stream)), outBuf_(std::make_unique<char[]>(kOutputBuffer)) {}

GzipInflater::~GzipInflater() = default;

Result<std::optional<std::size_t>, MiniTarError> GzipInflater::gzipHeaderLength(std::string_view bytes) {
  using Length = std::optional<std::size_t>;
  const auto window = bytes.substr(0, kGzipHeaderWindow);
  const auto byte = [window](std::size_t i) { return static_cast<unsigned char>(window[i]); };
  // Also keeps the reads of bytes 0 to 3 below within the window.
  if (window.size() < kFixedHeader) return Length();
  if (byte(0) != 0x1F || byte(1) != 0x8B) return MiniTarError::badGzip("不是 gzip 文件");
  if (byte(2) != 8) return MiniTarError::badGzip("未知压缩方法");
  const unsigned char flags = byte(3);
  std::size_t position = kFixedHeader;
  if ((flags & kFlagExtra) != 0) {
    if (window.size() < kFixedHeader + 2) return Length();
    // The extra field's length is little-endian: bytes 0x05, 0x01 mean 261, so the position
    // becomes 12 + 261 = 273.
    position = kFixedHeader + 2 + (byte(10) | (std::size_t{byte(11)} << 8));
    if (window.size() < position) return Length();
  }
  // The name precedes the comment in the header, so this order matters. A name "a.tar" with its
  // NUL moves the position from 10 to 16.
  for (const unsigned char text : {kFlagName, kFlagComment}) {
    if ((flags & text) == 0) continue;
    const auto zero = window.find('\0', position);
    if (zero == std::string_view::npos) return Length();
    position = zero + 1;
  }
  // The two checksum bytes are skipped, not compared.
  if ((flags & kFlagHeaderCrc) != 0) {
    position += 2;
    if (window.size() < position) return Length();
  }
  return Length(position);
}

Result<void, MiniTarError> GzipInflater::feed(std::string_view chunk, bool isLast, const Emit& emit) {
  if (finished_) return {};
  std::string_view input = chunk;
  if (!headerDone_) {
    headerBuf_.append(chunk);
    TOLV_TRY_ASSIGN(length, gzipHeaderLength(headerBuf_));
    if (!length) {
      // Only the first 64 KiB can hold the header; collecting more would only
      // grow the buffer towards the size of the file before failing the same.
      if (isLast || headerBuf_.size() >= kGzipHeaderWindow) return MiniTarError::badGzip("文件头不完整");
      return {};
    }
    headerDone_ = true;
    // The rest of the collected bytes is this call's input.
    std::string rest = headerBuf_.substr(*length);
    // clear() alone may keep the memory; the buffer is not needed again.
    headerBuf_.clear();
    headerBuf_.shrink_to_fit();
    return inflate(rest, isLast, emit);
  }
  return inflate(input, isLast, emit);
}

Result<void, MiniTarError> GzipInflater::inflate(std::string_view input, bool isLast, const Emit& emit) {
  z_stream& z = stream_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  // A piece must fit zlib's uInt count.
  z.avail_in = static_cast<uInt>(input.size());
  for (;;) {
    const uInt inBefore = z.avail_in;
    z.next_out = reinterpret_cast<Bytef*>(outBuf_.get());
    z.avail_out = static_cast<uInt>(outCap_);
    // Z_FINISH is passed once the last piece is used up, to draw out what zlib still holds.
    const int status = ::inflate(&z, z.avail_in == 0 && isLast ? Z_FINISH : Z_NO_FLUSH);
    const std::size_t produced = outCap_ - z.avail_out;
    // Emitted before the status is examined, so the bytes that come together with the stream's end
    // are not lost. The view is valid during the call alone, as the next round overwrites the
    // buffer.
    if (produced > 0) TOLV_TRY(emit(std::string_view(outBuf_.get(), produced)));
    if (status == Z_STREAM_END) {
      finished_ = true;
      return {};
    }
    // Z_BUF_ERROR only says no progress was possible; the loop below ends then.
    if (status != Z_OK && status != Z_BUF_ERROR) return MiniTarError::badGzip("压缩数据损坏");
    const bool consumed = z.avail_in < inBefore;
    // Any output earns another round, since a full buffer can leave more inside zlib even with no
    // input left. Without output the loop goes on just while input remains and is being consumed.
    // Ending here is no error, even on the last piece; finished_ then stays false.
    if (produced == 0 && !(z.avail_in > 0 && consumed)) return {};
  }
}

}  // namespace tolv::core::MiniTar
