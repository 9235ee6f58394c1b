/*
 * Passes both requests straight to the engine library and returns its byte counts unchanged.
 */
#include "TolvCore/Engine/engine_file_pages.h"

#include <ime_core.h>

namespace tolv::core {

std::uint64_t releaseEngineFilePages() { return ime_release_mapped_pages(); }

std::uint64_t restoreEngineFilePages() { return ime_restore_mapped_pages(); }

}  // namespace tolv::core
