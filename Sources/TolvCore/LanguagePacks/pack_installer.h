#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/LanguagePacks/install_progress.h"
#include "TolvCore/LanguagePacks/pack_install_error.h"
#include "TolvCore/LanguagePacks/pack_manifest.h"

namespace tolv::platform {
class Bundle;
}

namespace tolv::core::PackInstaller {

// Installs the bundle's pack file of `language` into the packs folder unless
// the installed pack is this pack file, intact, or a newer intact one. The
// new manifest when a pack was installed, none when nothing changed.
// Blocks the calling thread (lock, hashing, extraction, engine open).
Result<std::optional<Manifest>, InstallFailure> installIfNeeded(Language language,
                                                                const platform::Bundle& bundle,
                                                                const ProgressCallback& progress = {});

struct InstallAllOutcome {
  std::vector<Language> installed;                         // including those already current
  std::vector<std::pair<Language, std::string>> failures;  // with the failure's description
};
// installIfNeeded for every language the bundle has a pack for, going on
// after a failure.
InstallAllOutcome installAll(const platform::Bundle& bundle, const ProgressCallback& progress = {});

// Installs `packFile` into the packs folder whatever is installed there now.
Result<Manifest, InstallFailure> forceInstall(const std::filesystem::path& packFile, Language language,
                                              const ProgressCallback& progress = {});

// Installs `packFile` as `language`'s pack directory under `root`, holding the
// language's pack lock exclusive throughout. The pack is extracted into a
// hidden staging directory beside the pack directory, checked, test-opened
// in the engine and swapped in by one atomic rename, so a reader sees the
// old pack or the new one and a failure leaves the old one in place. Without
// `force`, an installed pack that is this pack file, or a newer one, intact,
// is kept and the answer is none.
Result<std::optional<Manifest>, InstallFailure> install(const std::filesystem::path& packFile,
                                                        Language language, const std::filesystem::path& root,
                                                        bool force, const ProgressCallback& progress = {});

// Moves the language's word packs out of the pack directory and removes the
// directory. When the word packs cannot be moved the directory stays (and
// the failure is logged). Takes no lock: the caller makes sure no install or
// engine load of the language runs meanwhile.
void removeInstalled(Language language);

}  // namespace tolv::core::PackInstaller
