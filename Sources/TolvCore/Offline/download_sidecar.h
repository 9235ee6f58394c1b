#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolv::core {

// The record kept beside a partial package download, "<file>.part.meta": which
// file the bytes belong to. Its format is described in download_sidecar.md.
struct DownloadSidecar {
  std::string url;     // the address of the transfer that wrote it
  std::string sha256;  // expected digest of the whole file, lower-case hex
  std::int64_t size = 0;

  bool operator==(const DownloadSidecar&) const = default;

  // None unless the bytes are a JSON object with a text "url", a text "sha256"
  // and an integer "size"; other members are ignored.
  static std::optional<DownloadSidecar> decode(std::string_view bytes);
  std::string encode() const;
};

}  // namespace tolv::core
