#pragma once

#include <filesystem>
#include <string>

namespace tolv::core::testing {

// Writes a small Chinese pack as one is shipped into `folder`: a version-5
// lexicon of five words with its tables, and the input asset file imetool
// makes from it. Returns the asset file's SHA-256.
std::string makeSmallChinesePack(const std::filesystem::path& folder);

}  // namespace tolv::core::testing
