#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "TolvCore/Base/language.h"

namespace tolv::platform {
class Bundle;
}

namespace tolv::core::PackInstaller {

// The bundle's packs: "Contents/Resources/packs", where the build installs
// each language's pack file into a pack directory named by its code, and
// where every process reads the packs in place (the user's folders hold only
// what the user made).
std::filesystem::path bundledPacksRoot(const platform::Bundle& bundle);
// That folder / code: where the bundle keeps a language's pack.
std::filesystem::path expectedBundledPack(Language language, const platform::Bundle& bundle);
// That directory when it holds the language's lexicon; none otherwise, and
// for a bundle without resources.
std::optional<std::filesystem::path> bundledPack(Language language, const platform::Bundle& bundle);
// The current edition's languages that have a pack in `bundle`, in the
// edition's order.
std::vector<Language> bundledLanguages(const platform::Bundle& bundle);

}  // namespace tolv::core::PackInstaller
