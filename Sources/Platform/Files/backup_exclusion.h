#pragma once

#include <filesystem>
#include <system_error>

namespace tolv::platform {

// Marks `folder` as one that backups leave out, with the cache-directory tag
// ("CACHEDIR.TAG") that Linux backup tools honour (tar --exclude-caches,
// borg, restic, Déjà Dup). Marking a folder again keeps its tag. The
// system's reason when the tag cannot be written.
std::error_code excludeFromBackups(const std::filesystem::path& folder);

// Whether `folder` carries that tag.
bool isExcludedFromBackups(const std::filesystem::path& folder);

}  // namespace tolv::platform
