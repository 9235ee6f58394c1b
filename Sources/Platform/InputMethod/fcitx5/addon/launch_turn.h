#pragma once

#include <filesystem>

namespace tolv::fcitx5addon {

// The turn to start the input-method service, which the program's installer
// takes too (a lock file in the user's private temporary folder): held by
// the add-on from its start of the service until the service is on the bus,
// so that an installer waits for that service instead of starting a second
// one, and never taken while an installer starts one. Nothing blocks.
class LaunchTurn {
 public:
  explicit LaunchTurn(std::filesystem::path lock) : lock_(std::move(lock)) {}
  ~LaunchTurn() { release(); }
  LaunchTurn(const LaunchTurn&) = delete;
  LaunchTurn& operator=(const LaunchTurn&) = delete;

  // True when the add-on holds the turn now, or when no installer can hold
  // it (the private folder is missing or not the user's own).
  bool take();
  void release();

 private:
  std::filesystem::path lock_;
  int fd_ = -1;
};

}  // namespace tolv::fcitx5addon
