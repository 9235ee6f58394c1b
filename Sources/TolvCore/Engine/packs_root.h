#pragma once

#include <filesystem>

namespace tolv::core {

// The folder "packs" in the user's application-support folder: the word-pack
// overlays in ".overlays". The language packs themselves are read where the
// bundle keeps them (PackInstaller::bundledPacksRoot).
std::filesystem::path packsRoot();

}  // namespace tolv::core
