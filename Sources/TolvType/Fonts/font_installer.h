#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TolvType/Kit/confirm_question.h"

namespace tolv::platform {
class Bundle;
class UserFontRegistrar;
}  // namespace tolv::platform

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

// Installs the script fonts the program ships into the user's own fonts
// folder, so that other programs show text typed in these scripts. Runs on
// the caller's thread and blocks it while the fonts are registered.
namespace FontInstaller {

struct Result {
  std::vector<std::string> installed;                       // file names copied in this run
  std::vector<std::string> alreadyPresent;                  // file names the folder already had
  std::vector<std::pair<std::string, std::string>> failed;  // name, reason
  bool cancelled = false;                                   // the user declined

  // The one-line summary the settings page shows.
  std::string message() const;
};

// What an installation works with.
struct Services {
  // Asks the user what the installer asks before it copies anything (the
  // application's confirm dialog); true to go on.
  std::function<bool(const ConfirmQuestion&)> confirm;
  platform::UserFontRegistrar& registrar;
  core::ImeSettings& settings;
  // How long the registration may block the caller.
  std::chrono::milliseconds registrationWait{5000};
};

// The user's fonts folder: "fonts" in the user's data folder, which
// fontconfig reads.
std::filesystem::path userFontsDirectory();

// The .ttf, .otf and .ttc files of the bundle's "Fonts" folder, sorted by
// file name; empty when the folder is missing or cannot be listed.
std::vector<std::filesystem::path> bundledFontURLs(const platform::Bundle& bundle);

// The names of the shipped font files that the user's fonts folder holds.
std::vector<std::string> installedNames(const platform::Bundle& bundle);

// Copies the shipped fonts the user's folder lacks (never replacing a file
// there, never writing outside it), registers the copies for the user and
// records that the user was offered the fonts. With `askUser`, asks first;
// declining changes nothing. With no fonts shipped, nothing is asked or done.
Result installBundledFonts(bool askUser, const platform::Bundle& bundle, const Services& services);

}  // namespace FontInstaller

}  // namespace tolv::app
