#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "TolvCore/LanguagePacks/pack_manifest.h"

namespace tolv::core::PackInstaller {

// The identity a pack file's header gives, read by the engine; none when the
// engine cannot read the file as a pack or its answer does not decode. The
// engine's reason is not kept: callers only need to know the pack is unusable.
std::optional<Metadata> metadata(const std::filesystem::path& packFile);
// The same without the build time: (lang, version).
std::optional<std::pair<std::string, std::string>> peek(const std::filesystem::path& packFile);

}  // namespace tolv::core::PackInstaller
