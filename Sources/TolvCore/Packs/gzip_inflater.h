#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "TolvCore/Base/result.h"
#include "TolvCore/Packs/mini_tar.h"

namespace tolv::core::MiniTar {

// Reads one gzip member (RFC 1952) as a stream: the member header is parsed
// here, the DEFLATE data inflated with zlib in raw mode. The trailer is never
// checked and input after the end of the DEFLATE stream is ignored.
class GzipInflater {
 public:
  // Receives each batch of inflated bytes; a failure stops the inflation.
  using Emit = std::function<Result<void, MiniTarError>(std::string_view inflated)>;

  static Result<std::unique_ptr<GzipInflater>, MiniTarError> make();
  ~GzipInflater();
  GzipInflater(const GzipInflater&) = delete;
  GzipInflater& operator=(const GzipInflater&) = delete;

  // Takes the next piece of the file; `isLast` says no more follows.
  Result<void, MiniTarError> feed(std::string_view chunk, bool isLast, const Emit& emit);
  // The DEFLATE stream has ended.
  bool finished() const { return finished_; }

  // The length of the member header at the start of `bytes`, none while more
  // bytes are needed to tell. Only the first 64 KiB are looked at.
  static Result<std::optional<std::size_t>, MiniTarError> gzipHeaderLength(std::string_view bytes);

 private:
  struct Stream;

  explicit GzipInflater(std::unique_ptr<Stream> stream);
  Result<void, MiniTarError> inflate(std::string_view input, bool isLast, const Emit& emit);

  std::unique_ptr<Stream> stream_;
  bool headerDone_ = false;
  std::string headerBuf_;
  bool finished_ = false;
  std::unique_ptr<char[]> outBuf_;
  std::size_t outCap_ = kOutputBuffer;
};

}  // namespace tolv::core::MiniTar
