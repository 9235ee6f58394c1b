#pragma once

#include <functional>
#include <memory>

namespace tolv::platform {

// Tells when the desktop selects another input source on an IBus desktop:
// whenever the daemon's global engine changes, from this process or another.
// Changes arrive on the main thread while its event loop runs (GLib's main
// context, which Qt's loop drives). A daemon that starts later is watched
// once it answers; without one nothing arrives.
class IBusGlobalEngineObserver {
 public:
  explicit IBusGlobalEngineObserver(std::function<void()> changed);
  ~IBusGlobalEngineObserver();
  IBusGlobalEngineObserver(const IBusGlobalEngineObserver&) = delete;
  IBusGlobalEngineObserver& operator=(const IBusGlobalEngineObserver&) = delete;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace tolv::platform
