#pragma once

#include <algorithm>
#include <filesystem>

#include "base/sha256.h"
#include "lexicon_writer.h"

namespace ime::testing {

// A small version-5 Chinese lexicon whose source identity is `identity`: the
// parent that input assets made for it must carry.
inline Status write_chinese_lexicon(const std::filesystem::path& path, const Sha256Digest& identity) {
  tolv::tools::LexiconSource source;
  source.version = 5;
  source.lang = "zh";
  source.words = {{"西", 3}, {"安", 2}, {"西安", 5}};
  source.bigrams = {{"西", "安", 1'000'000'000}};
  std::copy(identity.begin(), identity.end(), source.source_identity.begin());
  return tolv::tools::write_lexicon_file(path, source);
}

}  // namespace ime::testing
