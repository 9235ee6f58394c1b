#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Platform/input_sources.h"

namespace tolv::platform {

// The input sources of one bundle on an IBus desktop: the engines of the
// component file it writes into its component folder. IBus reads no folder
// of the user's own, so registering also names that folder, before the
// system's, in the session environment the desktop starts IBus with from
// the next log-in on, and puts a copy into a folder the running daemon reads
// when it starts again (its restart keeps its environment), so that it can
// start the service after a crash. The engine process registers the
// component on the bus as well, so a daemon that started earlier knows the
// engines once the service runs. A source is enabled when the desktop's
// list of enabled engines holds it (GNOME's input sources, IBus's
// preloaded engines elsewhere), and selected when it is the daemon's global
// engine.
class IBusInputSources final : public InputSources {
 public:
  struct Files {
    std::filesystem::path componentFolder;
    // The session environment file that names the component folder.
    std::filesystem::path environmentFile;
  };
  // "ibus-component" in the application-support folder, and
  // "environment.d/60-tolvtype-ibus.conf" in the user's configuration.
  static Files userFiles();

  // `componentXml` makes the component file of the bundle at a URL.
  IBusInputSources(Files files, std::string bundleID,
                   std::function<std::string(const std::filesystem::path& bundleURL)> componentXml);

  std::vector<InputSource> list(std::string_view value, bool byBundle, bool includeInstalled) override;
  int registerBundle(const std::filesystem::path& bundleURL) override;
  std::optional<std::filesystem::path> registrationReadAtRestart() const override;
  int enable(std::string_view id) override;
  int disable(std::string_view id) override;
  int select(std::string_view id) override;

  // The component file this registers.
  std::filesystem::path componentFile() const;

 private:
  // The copy of the component for the running daemon; where it reads it.
  std::optional<std::filesystem::path> placeForRunningDaemon(const std::string& xml) const;

  Files files_;
  std::string bundleID_;
  std::function<std::string(const std::filesystem::path&)> componentXml_;
  std::optional<std::filesystem::path> readAtRestart_;
};

}  // namespace tolv::platform
