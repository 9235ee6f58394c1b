#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "TolvCore/Base/language.h"

namespace tolv::platform {
class Bundle;
}

namespace tolv::core::PackInstaller {

// Where the bundle keeps a language's pack file: "Contents/Resources/packs/"
// + code + ".imp".
std::filesystem::path expectedBundledPack(Language language, const platform::Bundle& bundle);
// That file when it exists; none otherwise, and for a bundle without
// resources.
std::optional<std::filesystem::path> bundledPack(Language language, const platform::Bundle& bundle);
// The current edition's languages that have a pack file in `bundle`, in the
// edition's order.
std::vector<Language> bundledLanguages(const platform::Bundle& bundle);

}  // namespace tolv::core::PackInstaller
