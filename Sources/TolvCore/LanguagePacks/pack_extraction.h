#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/LanguagePacks/install_progress.h"
#include "TolvCore/LanguagePacks/pack_install_error.h"
#include "TolvCore/LanguagePacks/pack_manifest.h"

namespace tolv::core::PackInstaller {

// The SHA-256 of the whole pack file as 64 lower-case hex digits, read in
// pieces of at most 1 MiB so a pack is never held whole in memory.
Result<std::string, std::error_code> archiveSHA256(const std::filesystem::path& packFile);

// Extracts `packFile` with the engine into the existing empty `directory`,
// checks that every file it reports is there with its size, and records the
// manifest there as coming from the pack file with `archiveSha256`. On a
// failure the directory may hold part of the pack; the caller removes it.
Result<Manifest, InstallFailure> extract(const std::filesystem::path& packFile, Language language,
                                         const std::filesystem::path& directory,
                                         std::string_view archiveSha256,
                                         const ProgressCallback& progress = {});

}  // namespace tolv::core::PackInstaller
