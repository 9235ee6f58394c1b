#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::platform {

// What the system's application launchers know of one application: the
// "[Desktop Entry]" group of a desktop file. An application's identifier is
// its file name without ".desktop" (as "org.gnome.Terminal"), the nearest
// thing this system has to a bundle identifier.
struct DesktopEntry {
  std::string name;
  // A theme icon name or an absolute path; empty when the entry names none.
  std::string icon;
  // File names of the programs the entry starts (from Exec and TryExec),
  // which a running process of the application has as its executable.
  std::vector<std::string> programs;
  // An application shown in launchers; helpers, hidden and "NoDisplay"
  // entries are not.
  bool shown = false;

  bool operator==(const DesktopEntry&) const = default;
};

// The entry of a desktop file's text, with "Name" localised by the first of
// `languages` (BCP 47 tags, as "zh-CN") that has a translation. None when the
// text has no "[Desktop Entry]" group, its "Type" is not "Application" or it
// names no "Name".
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::span<const std::string> languages);

// The identifier of a desktop file's name ("firefox-esr.desktop" gives
// "firefox-esr"); none for another name.
std::optional<std::string> desktopFileIdentifier(std::string_view fileName);

}  // namespace tolv::platform
