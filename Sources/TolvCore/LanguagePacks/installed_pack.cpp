/*
 * Reads and writes the manifest kept beside a pack's files, and decides whether a pack on disk
 * corresponds to a given archive and metadata. The functions that take only a language look in the
 * main bundle; the others work on the directory they are given. matches compares the recorded
 * fields before it looks at the files, which it checks by name, type and size without hashing
 * their contents.
 */
#include "TolvCore/LanguagePacks/installed_pack.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"
#include "TolvCore/LanguagePacks/bundled_packs.h"

namespace tolv::core::PackInstaller {
namespace {

// A name that stays inside the directory as one entry of it. A NUL would cut
// the name short where the system reads it, so another file would be checked.
bool isSingleComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// A regular file of `size` bytes, the name itself and not what a symbolic
// link points to.
bool isFileOfSize(const std::filesystem::path& file, std::int64_t size) {
  struct stat info {};
  return ::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == size;
}

bool filesAreIntact(const Manifest& manifest, const std::filesystem::path& directory) {
  std::set<std::string_view> names;
  // The set holds views into the manifest's own strings. A repeated name leaves it smaller than
  // the list: a, b, a gives 2 names for 3 entries, and the manifest is refused.
  for (const Manifest::File& file : manifest.files) names.insert(file.name);
  if (names.size() != manifest.files.size()) return false;
  return std::ranges::all_of(manifest.files, [&](const Manifest::File& file) {
    // The name is checked before it is joined, because joining an absolute path would replace the
    // directory.
    return isSingleComponent(file.name) && file.size >= 0 && isFileOfSize(directory / file.name, file.size);
  });
}

}  // namespace

std::filesystem::path installedManifestURL(Language language) {
  return expectedBundledPack(language, *platform::Bundle::main()) / installedManifestName;
}

bool hasInstalledManifest(Language language) {
  std::error_code ignored;
  // Only existence counts here: a manifest that cannot be decoded still gives true, while
  // installedVersion gives none.
  return std::filesystem::exists(installedManifestURL(language), ignored);
}

std::optional<std::string> installedVersion(Language language) {
  auto manifest = readInstalledManifest(expectedBundledPack(language, *platform::Bundle::main()));
  if (!manifest) return std::nullopt;
  return std::move(manifest->version);
}

std::optional<Manifest> readInstalledManifest(const std::filesystem::path& directory) {
  const auto bytes = platform::readFile(directory / installedManifestName);
  if (!bytes) return std::nullopt;
  auto manifest = Manifest::decode(*bytes);
  if (!manifest) return std::nullopt;
  return std::move(manifest).value();
}

Result<void, std::error_code> writeInstalledManifest(const Manifest& manifest,
                                                     const std::filesystem::path& directory) {
  const auto bytes = manifest.encode();
  // Nothing has been written yet when encoding fails, so an earlier manifest stays as it was.
  if (!bytes) return std::make_error_code(std::errc::illegal_byte_sequence);
  std::error_code error;
  if (!platform::writeFileAtomically(directory / installedManifestName, *bytes, &error)) return error;
  return {};
}

bool matches(const Metadata& metadata, std::string_view archiveSha256, Language language,
             const std::filesystem::path& directory) {
  const auto manifest = readInstalledManifest(directory);
  // Equal text alone is not enough: a value that isSHA256 rejects matches no manifest, even one
  // that records the same text.
  if (!manifest || !isSHA256(archiveSha256)) return false;
  if (manifest->bundledArchiveSha256 != archiveSha256) return false;
  const std::string_view code = languageCode(language);
  if (manifest->lang != code || manifest->metadata() != metadata) return false;
  const std::string lexicon = std::string(code) + ".imlx";
  // This also refuses an empty file list, which filesAreIntact would accept.
  const bool listsLexicon =
      std::ranges::any_of(manifest->files, [&](const Manifest::File& file) { return file.name == lexicon; });
  return listsLexicon && filesAreIntact(*manifest, directory);
}

}  // namespace tolv::core::PackInstaller
