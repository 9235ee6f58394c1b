#pragma once

#include <filesystem>
#include <string>

namespace tolv::core::testing {

// Writes a small Chinese pack as one is installed into `folder`: a version-5
// lexicon of five words with its tables, the input asset file imetool makes
// from it and the installed manifest with every file's digest. Returns the
// asset file's SHA-256.
std::string makeSmallChinesePack(const std::filesystem::path& folder);

}  // namespace tolv::core::testing
