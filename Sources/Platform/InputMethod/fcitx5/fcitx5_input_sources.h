#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/InputMethod/input_sources.h"

namespace tolv::platform {

// The input sources of one bundle on an fcitx5 desktop: the input methods of
// TolvType's fcitx5 add-on, asked of and changed through the running
// fcitx5's controller interface. The bundle's own source is the input
// method "tolvtype"; any other of its sources ("BUNDLE.NAME") is the input
// method of that very name. fcitx5 loads add-on libraries only
// from its own add-on folders (the system's, or those FCITX_ADDON_DIRS
// names), where the package puts the add-on; registering a bundle puts the
// add-on's .conf files (from the bundle's "fcitx5" resources) into the
// user's fcitx5 data folder and names the bundle's program in the add-on's
// configuration, then has fcitx5 read its input methods again. A source is
// enabled when an input-method group of fcitx5 lists it (enabling adds it to
// the current group, which fcitx5 saves), select-capable when the add-on's
// library lies in an add-on folder, and selected when it is fcitx5's
// current input method. Statuses are 0 on success, else an errno value.
class Fcitx5InputSources final : public InputSources {
 public:
  struct Files {
    // $XDG_DATA_HOME/fcitx5: the folders "addon" and "inputmethod".
    std::filesystem::path userData;
    // $XDG_CONFIG_HOME/fcitx5/conf/tolvtype.conf: the add-on's configuration.
    std::filesystem::path addonConfiguration;
    // The folders fcitx5 loads add-on libraries from.
    std::vector<std::filesystem::path> addonFolders;
  };
  static Files userFiles();

  // fcitx5's name of the bundle's own input method.
  static constexpr std::string_view kInputMethod = "tolvtype";
  // The add-on library's file name.
  static constexpr std::string_view kAddonLibrary = "libtolvtype.so";

  // `program` gives the program of the bundle at a URL.
  Fcitx5InputSources(Files files, std::string bundleID,
                     std::function<std::filesystem::path(const std::filesystem::path& bundleURL)> program);
  ~Fcitx5InputSources() override;

  std::vector<InputSource> list(std::string_view value, bool byBundle, bool includeInstalled) override;
  int registerBundle(const std::filesystem::path& bundleURL) override;
  std::optional<std::filesystem::path> registrationReadAtRestart() const override;
  // None: the user's .conf files and program stand beside a package's add-on.
  std::optional<std::filesystem::path> systemPackageComponent() const override { return std::nullopt; }
  int enable(std::string_view id) override;
  int disable(std::string_view id) override;
  int select(std::string_view id) override;

  // The add-on library fcitx5 would load; none when no add-on folder holds it.
  std::optional<std::filesystem::path> addonLibrary() const;
  // The keys of fcitx5's hot key that switches between the first and the
  // current input method when pressed and released alone ("Shift_L" by
  // default), which fcitx5 takes before any input method sees them; none
  // when fcitx5 does not answer.
  std::optional<std::vector<std::string>> modifierOnlySwitchKeys() const;
  // Removes `keys` from that hot key in fcitx5's global configuration
  // (which fcitx5 saves); the other hot keys stay as they are.
  int removeModifierOnlySwitchKeys(const std::vector<std::string>& keys) const;

  // For the service, whose main loop fcitx5's own may be waiting on (a
  // call of the main thread to fcitx5 then waits for fcitx5's time-out):
  // from now on `list` answers from what a thread of its own last learned
  // from fcitx5, asked again whenever fcitx5's groups change; `changed` runs
  // on the main thread when the answer changed.
  void answerWithoutWaiting(std::function<void()> changed);

 private:
  struct Cache;
  // fcitx5's name of the source `id`; none for a source of another bundle.
  std::optional<std::string> inputMethodOf(std::string_view id) const;
  // Every source of the bundle that fcitx5 lists, enabled or not.
  std::vector<InputSource> ask() const;
  void refreshCache();

  Files files_;
  std::string bundleID_;
  std::function<std::filesystem::path(const std::filesystem::path&)> program_;
  std::shared_ptr<Cache> cache_;
};

// Tells when fcitx5's input-method groups change (an input method added or
// removed), from this process or another; on the main thread while its
// event loop runs.
class Fcitx5GroupsObserver {
 public:
  explicit Fcitx5GroupsObserver(std::function<void()> changed);
  ~Fcitx5GroupsObserver();
  Fcitx5GroupsObserver(const Fcitx5GroupsObserver&) = delete;
  Fcitx5GroupsObserver& operator=(const Fcitx5GroupsObserver&) = delete;

 private:
  class Receiver;
  std::unique_ptr<Receiver> receiver_;
};

}  // namespace tolv::platform
