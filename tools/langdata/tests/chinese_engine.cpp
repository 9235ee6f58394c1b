#include "chinese_engine.h"

#include <stdexcept>
#include <utility>

#include "engine/engine/open_engine.h"
#include "language_path.h"

namespace tolv::langdata {
namespace {

ime::engine::OpenedEngine open_chinese_folder() {
  auto lexicon = lexicon_argument("zh");
  if (!lexicon) throw std::runtime_error(lexicon.error().message);
  auto made = ime::engine::open_engine(*lexicon, 0);
  if (!made) throw std::runtime_error(made.error().message);
  return std::move(*made);
}

}  // namespace

const ime::engine::Engine& chinese() {
  static const ime::engine::OpenedEngine opened = open_chinese_folder();
  return opened.engine;
}

ime::engine::Engine open_chinese() { return std::move(open_chinese_folder().engine); }

}  // namespace tolv::langdata
