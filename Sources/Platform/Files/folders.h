#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tolv::platform {

// Where the program keeps its files, following the XDG base directories. An
// XDG variable that is unset, empty or not an absolute path falls back to its
// default under HOME.
class Folders {
 public:
  // $XDG_DATA_HOME/TolvType: the application-support folder.
  static std::filesystem::path applicationSupport();
  // $XDG_CACHE_HOME: the user's caches; callers add their own folder below it.
  static std::filesystem::path caches();
  // $XDG_CONFIG_HOME/TolvType: the user defaults.
  static std::filesystem::path preferences();
  // $XDG_DATA_HOME/TolvType/InputMethods: installed input methods.
  static std::filesystem::path inputMethods();
  // $XDG_DATA_HOME/fonts: the user's own fonts, which fontconfig reads.
  static std::filesystem::path userFonts();
  // A private folder for temporary files, "TolvType-<uid>" under $XDG_RUNTIME_DIR (or
  // $TMPDIR, or /tmp), created with mode 0700. Refuses, with the reason in
  // `error`, a folder that is a symbolic link, not a folder, or not owned by
  // the user; tightens the mode of one that is.
  static std::optional<std::filesystem::path> temporary(std::string* error = nullptr);
  // Makes `folder` in its existing parent, or finds it there, and leaves it a
  // folder of the user with mode 0700. False, with the reason in `error`, when it is a
  // symbolic link, not a folder, not the user's, or cannot be made private.
  static bool makePrivateFolder(const std::filesystem::path& folder, std::string* error = nullptr);

  // `path` with its links resolved as far as it exists, normalised and
  // without a trailing separator, so that two names of one folder compare
  // equal.
  static std::filesystem::path standardised(const std::filesystem::path& path);

  // HOME, or the home folder of the user's account entry when HOME is unset.
  static std::filesystem::path home();
};

}  // namespace tolv::platform
