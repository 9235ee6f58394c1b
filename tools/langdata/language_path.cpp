/*
 * Resolves a command's language or file argument to a lexicon path. Known codes are matched first,
 * so "zh" means the built language even if a local folder has that name. Other arguments are tried
 * as a folder, then passed through unchecked.
 */
#include "language_path.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>

namespace tolv::langdata {
namespace {

// A code absent from this list is treated as a path, so a language added to the builders must be
// added here too.
constexpr std::string_view kLanguages[] = {"bo", "mvf", "mn_cyrl", "ug", "kk_arab", "zh", "latin"};

bool listed(std::span<const std::string_view> list, std::string_view code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

}  // namespace

std::filesystem::path language_data_folder() {
  // A variable set to the empty string counts as unset.
  if (const char* folder = std::getenv("TOLV_LANGDATA"); folder && *folder) return folder;
  return TOLV_LANGDATA_DIR;
}

ime::Result<std::filesystem::path> lexicon_argument(std::string_view argument) {
  if (!listed(kLanguages, argument)) {
    std::filesystem::path path(argument);
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) return path;
    // A trailing slash leaves the filename empty, which would make the lexicon name just ".imlx".
    if (!path.has_filename()) path = path.parent_path();  // "out/zh/"
    // A language folder holds its lexicon under the folder's own name.
    const std::filesystem::path folder_lexicon = path / (path.filename().string() + ".imlx");
    if (!std::filesystem::is_regular_file(folder_lexicon, error))
      return ime::fail("folder " + path.string() + " holds no " + folder_lexicon.filename().string());
    return folder_lexicon;
  }
  const std::string code(argument);
  const std::filesystem::path lexicon = language_data_folder() / code / (code + ".imlx");
  std::error_code error;
  if (!std::filesystem::is_regular_file(lexicon, error))
    return ime::fail("language \"" + code + "\" is not built: " + lexicon.string() +
                     " is missing (build the langdata target, or run scripts/setup for its Debian packages)");
  return lexicon;
}

}  // namespace tolv::langdata
