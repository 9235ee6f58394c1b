#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/aux_cache/aux_file.h"
#include "engine/engine/engine.h"

namespace ime::engine {

// Flag bits of `open_engine`: open the lexicon without checking its
// checksum; write the cache files of the indexes the open had to build.
inline constexpr std::uint32_t kOpenSkipChecksum = 1u << 0;
inline constexpr std::uint32_t kOpenWriteCaches = 1u << 1;

struct TableLoad {
  std::string file;  // the file name, "<lang>_block.tsv"
  LoadCount count;
};

// What became of one cache file during an open.
struct CacheReport {
  std::string file;  // "<lang>_core.aux"
  bool installed = false;
  // Why the file was not installed; none when it was not tried (a language
  // without a transliteration cache, or no language code).
  std::optional<aux_cache::Refusal> refusal;
  bool written = false;  // rewritten from the indexes this open built
};

struct OpenedEngine {
  Engine engine;
  std::vector<TableLoad> loads;  // in load order; the GB 2010 table reports none
  CacheReport core_cache;
  CacheReport translit_cache;
  // Tried only for a Chinese probability lexicon.
  CacheReport lattice_cache;
};

// Whether a language code can name the files beside its lexicon: with a '/'
// or a NUL "<lang>_core.aux" would lie outside the lexicon's folder.
bool names_files_in_folder(std::string_view lang);

// Opens "<dir>/<lang>.imlx": the lexicon, the engine shell, the main derived
// indexes with the stem bigram and suffix tables (mapped from
// "<lang>_core.aux" when that fits, else built and read) and then
// every table file beside it in a fixed order, the transliteration table
// coming from "<lang>_translit.aux" when that fits, and for a Chinese
// probability lexicon the syllable table, the readings and the conversion
// table from "<lang>_lattice.aux" when that fits; the first failure ends
// the open. A cache that does not fit is never trusted: the indexes are built
// from the sources instead and, with `kOpenWriteCaches`, the file is
// rewritten. "zh" and "mvf" need their transliteration table, from the cache
// or the text. A language code that cannot name files there fails the open.
// A bare file name reads its files from the current folder. The
// lexicon is only ever read.
Result<OpenedEngine> open_engine(const std::filesystem::path& lexicon_path, std::uint32_t flags,
                                 const translit::BuildWorkers& workers = {});

}  // namespace ime::engine
