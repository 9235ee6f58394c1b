#pragma once

#include <filesystem>
#include <optional>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/LanguagePacks/install_progress.h"
#include "TolvCore/LanguagePacks/pack_install_error.h"
#include "TolvCore/LanguagePacks/pack_manifest.h"

namespace tolv::core::PackInstaller {

// Installs `packFile` as `language`'s pack directory under `root`, holding the
// language's pack lock exclusive throughout. The pack is extracted into a
// hidden staging directory beside the pack directory, checked, test-opened
// in the engine and swapped in by one atomic rename, so a reader sees the
// old pack or the new one and a failure leaves the old one in place. Without
// `force`, an installed pack that is this pack file, or a newer one, intact,
// is kept and the answer is none. Blocks the calling thread (lock, hashing,
// extraction, engine open). The build installs the bundle's packs with it.
Result<std::optional<Manifest>, InstallFailure> install(const std::filesystem::path& packFile,
                                                        Language language, const std::filesystem::path& root,
                                                        bool force, const ProgressCallback& progress = {});

}  // namespace tolv::core::PackInstaller
