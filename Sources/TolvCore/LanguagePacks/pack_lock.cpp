/*
 * Names a language's lock file and takes the lock on it; the root is created first because the
 * lock file lies in it.
 */
#include "TolvCore/LanguagePacks/pack_lock.h"

#include <string>

namespace tolv::core::PackInstaller {

std::filesystem::path packLockFile(Language language, const std::filesystem::path& root) {
  // For a code "en" this gives ".en.install.lock", which does not start with the staging prefix
  // ".en.install-", so the installer's clean-up passes it by.
  return root / ("." + std::string(languageCode(language)) + ".install.lock");
}

Result<platform::LockFile, std::error_code> lockPack(Language language, const std::filesystem::path& root,
                                                     bool exclusive) {
  if (const std::error_code error = platform::createDirectories(root, 0700)) return error;
  std::error_code error;
  auto file = platform::LockFile::open(packLockFile(language, root), 0, error);
  if (!file) return error;
  error = file->lock(exclusive ? platform::LockFile::Mode::kExclusive : platform::LockFile::Mode::kShared);
  if (error) return error;
  return std::move(*file);
}

}  // namespace tolv::core::PackInstaller
