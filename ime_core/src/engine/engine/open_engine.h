#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "engine/engine/engine.h"

namespace ime::engine {

// Flag bit of `open_engine`: open the lexicon without checking its checksum.
inline constexpr std::uint32_t kOpenSkipChecksum = 1u << 0;

struct TableLoad {
  std::string file;  // the file name, "<lang>_block.tsv"
  LoadCount count;
};

struct OpenedEngine {
  Engine engine;
  std::vector<TableLoad> loads;  // in load order; the GB 2010 table reports none
};

// Opens "<dir>/<lang>.imlx": the lexicon, the engine shell, the main derived
// indexes and then every table file beside it, in a fixed order; the first
// failure ends the open. A bare file name reads its tables from the current
// folder. A Chinese lexicon is refused: its lexical prefix index cannot be
// built yet.
Result<OpenedEngine> open_engine(const std::filesystem::path& lexicon_path, std::uint32_t flags);

}  // namespace ime::engine
