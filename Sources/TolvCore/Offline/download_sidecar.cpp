#include "TolvCore/Offline/download_sidecar.h"

#include <nlohmann/json.hpp>

#include "TolvCore/Base/json_integer.h"

namespace tolv::core {

std::optional<DownloadSidecar> DownloadSidecar::decode(std::string_view bytes) {
  const auto document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!document.is_object()) return std::nullopt;
  const auto url = document.find("url");
  const auto sha256 = document.find("sha256");
  const auto size = document.find("size");
  if (url == document.end() || !url->is_string() || sha256 == document.end() || !sha256->is_string() ||
      size == document.end()) {
    return std::nullopt;
  }
  const auto bytesExpected = exactInt64(*size);
  if (!bytesExpected) return std::nullopt;
  return DownloadSidecar{url->get<std::string>(), sha256->get<std::string>(), *bytesExpected};
}

std::string DownloadSidecar::encode() const {
  // The address and digest come from the service; a text that is not UTF-8
  // is written with U+FFFD and then simply does not match on the next start.
  return nlohmann::json{{"url", url}, {"sha256", sha256}, {"size", size}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tolv::core
