#include "Platform/Files/backup_exclusion.h"

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"

namespace tolv::platform {
namespace {

constexpr std::string_view kTagName = "CACHEDIR.TAG";
// The tools recognise the tag by this first line alone.
constexpr std::string_view kSignature = "Signature: 8a477f597d28d172789f06886806bc55";
constexpr std::string_view kTagComment =
    "\n# This file is a cache directory tag created by TolvType.\n"
    "# Its folder holds this computer's own state and is left out of backups.\n";

}  // namespace

std::error_code excludeFromBackups(const std::filesystem::path& folder) {
  if (isExcludedFromBackups(folder)) return {};
  std::error_code error;
  writeFileAtomically(folder / kTagName, std::string(kSignature) + std::string(kTagComment), &error);
  return error;
}

bool isExcludedFromBackups(const std::filesystem::path& folder) {
  const std::optional<std::string> tag = readFile(folder / kTagName);
  return tag && std::string_view(*tag).starts_with(kSignature);
}

}  // namespace tolv::platform
