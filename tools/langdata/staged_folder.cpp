/*
 * Builds a language folder in a sibling staging folder and swaps it in by renames. create clears
 * any leftover staging folder, files are then written through file or write_text, and commit moves
 * the old target to ".old", renames staging into its place and deletes the old one. A non-empty
 * staging_ means this object still owns a folder on disk, which the destructor removes. Filesystem
 * calls take an error_code, so their failures come back as results and not as exceptions.
 */
#include "staged_folder.h"

#include <fstream>
#include <system_error>
#include <utility>

namespace tolv::langdata {
namespace {

namespace fs = std::filesystem;

ime::Error file_error(std::string_view what, const fs::path& path, const std::error_code& error) {
  return ime::fail(std::string(what) + " " + path.string() + ": " + error.message());
}

// Appends to the last name itself, with no separator: "out/zh" gives "out/zh.staging", a sibling
// and not a child.
fs::path with_suffix(const fs::path& path, std::string_view suffix) {
  fs::path out = path;
  out += suffix;
  return out;
}

}  // namespace

ime::Result<StagedFolder> StagedFolder::create(const fs::path& target) {
  // "out/zh/" has an empty last name, and its suffix would land inside the target as
  // "out/zh/.staging".
  if (target.filename().empty()) return ime::fail("language folder path has no name: " + target.string());
  const fs::path staging = with_suffix(target, ".staging");
  std::error_code error;
  fs::remove_all(staging, error);
  if (error) return file_error("cannot remove", staging, error);
  fs::create_directories(staging, error);
  if (error) return file_error("cannot create", staging, error);
  return StagedFolder(target, staging);
}

ime::Status StagedFolder::write_text(std::string_view name, std::string_view text) const {
  const fs::path path = file(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  out.close();
  if (!out) return ime::fail("cannot write " + path.string());
  return {};
}

// The exchange leaves the other path empty, so its destructor does not delete the folder this
// object now owns.
StagedFolder::StagedFolder(StagedFolder&& other) noexcept
    : target_(std::move(other.target_)), staging_(std::exchange(other.staging_, {})) {}

StagedFolder::~StagedFolder() {
  if (staging_.empty()) return;
  std::error_code ignored;
  fs::remove_all(staging_, ignored);
}

ime::Status StagedFolder::commit() {
  const fs::path old = with_suffix(target_, ".old");
  std::error_code error;
  fs::remove_all(old, error);
  if (error) return file_error("cannot remove", old, error);
  if (fs::exists(target_, error)) {
    fs::rename(target_, old, error);
    if (error) return file_error("cannot move aside", target_, error);
  }
  fs::rename(staging_, target_, error);
  if (error) {
    std::error_code ignored;
    fs::rename(old, target_, ignored);  // the previous folder stays in use
    return file_error("cannot move into place", target_, error);
  }
  // The staging path no longer exists under that name; clearing it leaves the destructor nothing
  // to remove.
  staging_.clear();
  // The new folder is already in place here, so an error from this step does not mean the swap
  // failed.
  fs::remove_all(old, error);
  if (error) return file_error("cannot remove", old, error);
  return {};
}

}  // namespace tolv::langdata
