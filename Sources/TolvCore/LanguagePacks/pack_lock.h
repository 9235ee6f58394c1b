#pragma once

#include <filesystem>
#include <system_error>
#include <type_traits>

#include "Platform/Files/file_lock.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"

namespace tolv::core::PackInstaller {

// The lock of one language's pack directory: ".<code>.install.lock" in the
// packs root, an advisory whole-file lock. Installs hold it exclusive; an
// engine load or a probe holds it shared while it opens the directory's
// files. Each call opens the file anew, so two threads of one process exclude
// each other as two processes do. The lock file is never removed.
std::filesystem::path packLockFile(Language language, const std::filesystem::path& root);

// Creates `root` with its missing parents and takes the language's pack lock,
// waiting without a time limit. The lock is released when the returned file
// goes.
Result<platform::LockFile, std::error_code> lockPack(Language language, const std::filesystem::path& root,
                                                     bool exclusive);

// Runs `body` (returning a Result whose error type takes a std::error_code)
// under the language's pack lock and answers its result, or the error of
// taking the lock. The lock is released before the result reaches the caller.
template <class Body>
std::invoke_result_t<Body&> withPackLock(Language language, const std::filesystem::path& root, bool exclusive,
                                         Body&& body) {
  auto lock = lockPack(language, root, exclusive);
  if (!lock) return lock.takeError();
  return body();
}

}  // namespace tolv::core::PackInstaller
