/*
 * Opens Chinese engines for the tests, either shared for the whole program or fresh for one
 * caller. The shared ones are function-local statics, opened at the first call and handed out as
 * const references. A folder that cannot be opened throws, and the next call tries again.
 */
#include "chinese_engine.h"

#include <stdexcept>
#include <utility>

#include "engine/engine/open_engine.h"
#include "language_path.h"

namespace tolv::langdata {
namespace {

ime::engine::OpenedEngine open_folder(const std::filesystem::path& lexicon) {
  auto made = ime::engine::open_engine(lexicon, 0);
  if (!made) throw std::runtime_error(made.error().message);
  return std::move(*made);
}

ime::engine::OpenedEngine open_unigram_folder() { return open_folder(TOLV_ZH_UNIGRAM_LEXICON); }

}  // namespace

const ime::engine::Engine& chinese() {
  static const ime::engine::OpenedEngine opened = open_unigram_folder();
  return opened.engine;
}

// Opens the folder anew at each call, so changes to this engine do not reach the one chinese()
// shares.
ime::engine::Engine open_chinese() { return std::move(open_unigram_folder().engine); }

const ime::engine::Engine& chinese_with_pairs() {
  static const ime::engine::OpenedEngine opened = [] {
    auto lexicon = lexicon_argument("zh");
    if (!lexicon) throw std::runtime_error(lexicon.error().message);
    return open_folder(*lexicon);
  }();
  return opened.engine;
}

}  // namespace tolv::langdata
