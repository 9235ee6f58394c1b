#pragma once

#include <memory>
#include <string>

namespace tolv::platform {

// The version of GNOME's shell running on the session bus, as it names
// itself ("ShellVersion" of org.gnome.Shell, "43.9"), followed as a shell
// comes and goes; empty while no shell answered. Learned on the main
// thread while GLib's main context runs.
class GnomeShellVersion {
 public:
  GnomeShellVersion();
  ~GnomeShellVersion();
  GnomeShellVersion(const GnomeShellVersion&) = delete;
  GnomeShellVersion& operator=(const GnomeShellVersion&) = delete;

  const std::string& version() const;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace tolv::platform
