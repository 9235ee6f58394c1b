#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Desktop/desktop_entry.h"

namespace tolv::platform {

// One running application of the user.
struct RunningApplication {
  // The identifier of the desktop file whose program it runs; none for a
  // program no desktop file starts.
  std::optional<std::string> identifier;
  std::optional<std::string> localizedName;
  // An application of the launchers (its desktop file is shown), not a
  // helper or background program.
  bool regular = false;

  bool operator==(const RunningApplication&) const = default;
};

// An installed application found by its identifier.
struct InstalledApplication {
  std::filesystem::path desktopFile;
  DesktopEntry entry;
};

// The user's applications as the system's launchers know them: the desktop
// files of the application folders, and the processes of the user under
// /proc. Reads afresh on every call and keeps nothing.
class Workspace {
 public:
  struct Roots {
    std::filesystem::path proc = "/proc";
    // Searched in order; the first desktop file of an identifier wins.
    std::vector<std::filesystem::path> applicationFolders;
    uid_t user = 0;
    // Localise names by these BCP 47 tags.
    std::vector<std::string> languages;
  };

  // The system's: "applications" below XDG_DATA_HOME, then below each folder
  // of XDG_DATA_DIRS, this process's user and preferred languages.
  static Roots systemRoots();

  explicit Workspace(Roots roots) : roots_(std::move(roots)) {}

  // One entry per instance of a program of the user, by ascending process
  // id. A process started by another process of the same program (a
  // browser's helpers) is part of that instance.
  std::vector<RunningApplication> runningApplications() const;
  std::optional<InstalledApplication> application(std::string_view identifier) const;
  // The identifier of the application whose desktop file starts `program`
  // (a program's file name), a shown entry ahead of a hidden one; none when
  // no desktop file starts it.
  std::optional<std::string> applicationStarting(std::string_view program) const;
  // The file name of the program a process of the user runs; none for
  // another user's process or one that is gone.
  std::optional<std::string> programOf(pid_t process) const;

  // The desktop file identifier of the application that opens URLs of
  // `scheme`, asked of xdg-mime; none when there is none or the scheme is not
  // a plain one.
  static std::optional<std::string> applicationForScheme(std::string_view scheme);
  // Hands `url` to xdg-open as one argument (no shell); true when it started.
  static bool open(std::string_view url);

 private:
  // Desktop file identifier and entry by the program each entry starts.
  std::map<std::string, std::pair<std::string, DesktopEntry>, std::less<>> entriesByProgram() const;

  Roots roots_;
};

}  // namespace tolv::platform
