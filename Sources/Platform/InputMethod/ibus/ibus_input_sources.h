#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/InputMethod/input_sources.h"

namespace tolv::platform {

// A desktop file of an engine's setup command, named
// "ibus-setup-ENGINE.desktop" and hidden from the launchers: the desktop's
// settings run it for the input source (GNOME's Preferences). IBus's own
// setup tool splits the command at spaces, and so does this.
std::string ibusSetupEntry(std::string_view name, std::string_view setup, std::string_view icon);

// The input sources of one bundle on an IBus desktop: the engines of a
// component file. A system package installs its component where IBus reads
// the system's; without one, registering writes the component into the
// user's own folder. IBus reads no folder of the user's at start, so
// registering also names that folder, before the system's folders, in the
// session environment the desktop starts IBus with from the next log-in on,
// and writes the user's registry cache as IBus writes it, with the user's
// folder in it: a daemon started at log-in or by `ibus restart` reads that
// cache, and checks it only against the folders the cache itself lists.
// Nothing is written outside the user's folders. The engine process
// registers the component on the bus as well, so that a daemon that started
// earlier can run the engines; it lists (and lets a panel offer) only those
// of the components it read at its start. A source is enabled when the
// desktop's list of enabled engines holds it (GNOME's input sources, IBus's
// preloaded engines elsewhere), selectable when the running daemon lists its
// engine, and selected when it is the daemon's global engine.
class IBusInputSources final : public InputSources {
 public:
  struct Files {
    std::filesystem::path componentFolder;
    // The session environment file that names the component folder.
    std::filesystem::path environmentFile;
    // The user's registry cache, which a daemon reads at start.
    std::filesystem::path registryCache;
    // The machine's registry cache, read before the user's when it is
    // current.
    std::filesystem::path systemRegistryCache;
    // Where IBus reads the system's components, a system package's too.
    std::vector<std::filesystem::path> systemComponentFolders;
    // The user's applications folder, where the desktop's settings find the
    // setup command of an engine ("ibus-setup-ENGINE.desktop"); none written
    // when empty.
    std::filesystem::path applicationsFolder;
  };
  // "ibus-component" in the application-support folder,
  // "environment.d/60-tolvtype-ibus.conf" in the user's configuration, IBus's
  // cache files, the component folders IBus reads in this session (those of
  // IBUS_COMPONENT_PATH but the user's, else IBus's system folder) and the
  // user's applications folder.
  static Files userFiles();

  // The session's IBus daemon as far as a registration depends on it.
  struct Daemon {
    // The folders it reads components from when it starts again (a restart
    // keeps its environment).
    std::vector<std::filesystem::path> componentFolders;
    // Whether it starts from a registry cache (its "--cache" mode "auto").
    bool startsFromCache = true;
  };
  // The session's daemon of this user, read from its process; none when
  // none runs or it cannot be read.
  static std::optional<Daemon> runningDaemon();

  // `componentXml` makes the component file of the bundle at a URL.
  IBusInputSources(Files files, std::string bundleID,
                   std::function<std::string(const std::filesystem::path& bundleURL)> componentXml,
                   std::function<std::optional<Daemon>()> daemon = runningDaemon);

  std::vector<InputSource> list(std::string_view value, bool byBundle, bool includeInstalled) override;
  int registerBundle(const std::filesystem::path& bundleURL) override;
  std::optional<std::filesystem::path> registrationReadAtRestart() const override;
  std::optional<std::filesystem::path> systemPackageComponent() const override;
  int enable(std::string_view id) override;
  int disable(std::string_view id) override;
  int select(std::string_view id) override;

  // The component file the user's registration writes.
  std::filesystem::path componentFile() const;
  // The desktop file that names the setup command of the engine `engine`
  // for the desktop's settings (GNOME's Preferences of an input source).
  std::filesystem::path setupEntryFile(std::string_view engine) const;

 private:
  // The cache of what the daemon reads at start, with the user's folder
  // among them unless a package provides the engines.
  int writeRegistryCache(bool withOwnFolder, const std::optional<Daemon>& daemon) const;
  // The setup entries of the engines of the user's component that name a
  // setup command; written, or removed where a package provides them.
  int writeSetupEntries() const;
  void removeSetupEntries() const;
  // A copy an earlier version put among the system's components for this
  // bundle, which would offer the engines a second time.
  void removeEarlierSystemCopy(const std::filesystem::path& bundleURL) const;

  Files files_;
  std::string bundleID_;
  std::function<std::string(const std::filesystem::path&)> componentXml_;
  std::function<std::optional<Daemon>()> daemon_;
  std::optional<std::filesystem::path> readAtRestart_;
};

}  // namespace tolv::platform
