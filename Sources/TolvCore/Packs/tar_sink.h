#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Files/file_descriptor.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Packs/mini_tar.h"

namespace tolv::core::MiniTar {

// The tar reader behind the inflater: it takes inflated bytes, parses headers
// and hands each entry's data to its output file, or drops it.
class TarSink {
 public:
  TarSink(Decide decide, std::int64_t maxWrittenBytes);
  // Removes the temporary file of an entry that was not finished.
  ~TarSink();
  TarSink(const TarSink&) = delete;
  TarSink& operator=(const TarSink&) = delete;

  // Takes one batch of inflated bytes; ignored after the end-of-archive mark.
  Result<void, MiniTarError> take(std::string_view inflated);
  // After the end of the compressed stream: fails when an entry's data was
  // cut short.
  Result<void, MiniTarError> finish();

  // The normalised names written, in archive order.
  const std::vector<std::string>& written() const { return written_; }

 private:
  struct Output {
    platform::FileDescriptor fd;
    std::filesystem::path temporary;
    std::filesystem::path destination;
  };
  struct Entry {
    Header header;
    std::int64_t remaining = 0;
    std::int64_t padding = 0;
    std::optional<Output> out;
    std::optional<std::string> path;
  };

  Result<void, MiniTarError> drain();
  Result<void, MiniTarError> open(Header header);
  Result<void, MiniTarError> openOutput(const std::filesystem::path& destination, Entry& entry);
  Result<void, MiniTarError> closeCurrent();
  void discardOutput();

  Decide decide_;
  std::int64_t writeBudget_;
  std::string buffer_;
  // Bytes at the front of buffer_ already used; dropped once a batch is done.
  std::size_t consumed_ = 0;
  std::optional<std::string> pendingLongName_;
  std::optional<std::string> pendingPaxPath_;
  std::optional<Entry> current_;
  std::optional<std::string> collecting_;
  int zeroBlocks_ = 0;
  std::vector<std::string> written_;
  bool ended_ = false;
};

}  // namespace tolv::core::MiniTar
