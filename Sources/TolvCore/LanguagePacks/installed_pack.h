#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/LanguagePacks/pack_manifest.h"

namespace tolv::core::PackInstaller {

// A language's pack directory is a packs folder's subfolder named by its
// code; these read and write the record of what was installed there. None
// takes the pack lock: a pack directory is only ever replaced whole, by one
// rename, so a reader sees the old record or the new one.

inline constexpr std::string_view installedManifestName = ".installed.json";

// The main bundle's pack directory of the language / ".installed.json".
std::filesystem::path installedManifestURL(Language language);
// Whether that file exists, whatever it holds.
bool hasInstalledManifest(Language language);
// The version the record names; none when it is missing, unreadable or does
// not decode. The files it lists are not looked at.
std::optional<std::string> installedVersion(Language language);

// The record in `directory`; none when it is missing, unreadable or does not
// decode.
std::optional<Manifest> readInstalledManifest(const std::filesystem::path& directory);
// Writes the record into `directory`, replacing an earlier one through a
// temporary file and a rename. An error when a text is not UTF-8
// (illegal_byte_sequence) or the file system refuses.
Result<void, std::error_code> writeInstalledManifest(const Manifest& manifest,
                                                     const std::filesystem::path& directory);

// Whether `directory` holds a complete, unchanged installation of the pack
// file whose identity is `metadata` and whose SHA-256 is `archiveSha256`:
// its record names that pack file, that identity and `language`, lists the
// language's lexicon, and every listed file is a regular file of the listed
// size directly in the directory. Digests are not recomputed. Never fails:
// anything unreadable answers false.
bool matches(const Metadata& metadata, std::string_view archiveSha256, Language language,
             const std::filesystem::path& directory);

}  // namespace tolv::core::PackInstaller
