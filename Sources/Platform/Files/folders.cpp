#include "Platform/Files/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Platform/Files/temporary_folder_name.h"

namespace tolv::platform {
namespace {

constexpr const char* kProductFolder = "TolvType";

std::filesystem::path xdg(const char* variable, const char* fallbackBelowHome) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return value;
  }
  return Folders::home() / fallbackBelowHome;
}

void setError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

}  // namespace

std::filesystem::path Folders::home() {
  if (const char* value = std::getenv("HOME"); value != nullptr && *value != '\0') return value;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "/";
}

std::filesystem::path Folders::applicationSupport() {
  return xdg("XDG_DATA_HOME", ".local/share") / kProductFolder;
}

std::filesystem::path Folders::caches() { return xdg("XDG_CACHE_HOME", ".cache"); }

std::filesystem::path Folders::preferences() { return xdg("XDG_CONFIG_HOME", ".config") / kProductFolder; }

std::filesystem::path Folders::inputMethods() { return applicationSupport() / "InputMethods"; }

std::filesystem::path Folders::userFonts() { return xdg("XDG_DATA_HOME", ".local/share") / "fonts"; }

bool Folders::makePrivateFolder(const std::filesystem::path& folder, std::string* error) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    setError(error, "cannot create the folder " + folder.string() + ": " + std::strerror(errno));
    return false;
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    setError(error, "cannot inspect the folder " + folder.string() + ": " + std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
    setError(error, "the folder " + folder.string() + " is not a folder owned by this user");
    return false;
  }
  if ((info.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
    setError(error, "cannot make the folder " + folder.string() + " private: " + std::strerror(errno));
    return false;
  }
  return true;
}

std::filesystem::path Folders::standardised(const std::filesystem::path& path) {
  std::error_code error;
  const auto canonical = std::filesystem::weakly_canonical(path, error);
  auto normal = (error ? path : canonical).lexically_normal();
  return normal.has_filename() ? normal : normal.parent_path();
}

std::optional<std::filesystem::path> Folders::temporary(std::string* error) {
  // A shared base such as /tmp needs a name no other user has taken.
  const auto folder = temporaryFolderName();
  if (!makePrivateFolder(folder, error)) return std::nullopt;
  return folder;
}

}  // namespace tolv::platform
