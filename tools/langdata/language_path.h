#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace tolv::langdata {

// The folder that holds the built language folders: $TOLV_LANGDATA when set,
// else "langdata" in the build folder.
std::filesystem::path language_data_folder();

// The lexicon a command-line argument names: a language code ("latin") is
// the lexicon of its built folder; a language folder ("out/zh") the lexicon
// named after it inside ("out/zh/zh.imlx"); anything else is a path, taken
// as is. A code whose folder was not built, or a folder without its
// lexicon, is an error that says why.
ime::Result<std::filesystem::path> lexicon_argument(std::string_view argument);

}  // namespace tolv::langdata
