#pragma once

#include <filesystem>

namespace tolv::core {

// The folder "packs" in the application-support folder: each language's pack
// in the folder named by its code, the word-pack overlays in ".overlays".
std::filesystem::path packsRoot();

}  // namespace tolv::core
