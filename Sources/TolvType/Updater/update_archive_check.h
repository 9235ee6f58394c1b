#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "TolvType/Updater/software_updater.h"

namespace tolv::app {

// Checks a downloaded update archive against its feed item: its size (when
// the item gives one), its SHA-256 digest and its Ed25519 signature under
// `publicKeyBase64` (the Base64 of a 32-byte key). None when all agree,
// otherwise the reason, for the log.
std::optional<std::string> checkUpdateArchive(std::string_view archive, const AppcastItem& item,
                                              std::string_view publicKeyBase64);

// The reasons.
inline constexpr std::string_view kArchiveSizeMismatch = "下载的更新大小不符";
inline constexpr std::string_view kArchiveDigestMismatch = "下载的更新摘要不符";
inline constexpr std::string_view kArchiveSignatureInvalid = "下载的更新签名无效";
inline constexpr std::string_view kUpdateKeyInvalid = "更新公钥无效";

}  // namespace tolv::app
