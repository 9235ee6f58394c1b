#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tolv::platform {

// Follows the input source the desktop selects on an IBus desktop: the
// daemon's global engine, asked for once and then taken from the daemon's
// announcements of each change, from this process or another. Nothing here
// waits for the daemon: an engine process must never, as the daemon may be
// waiting for that process itself (it starts it to make an engine). Reports
// arrive on the main thread while its event loop runs (GLib's main context,
// which Qt's loop drives): once the first answer is in, then after every
// change. A daemon that starts later is followed once it answers; without
// one nothing arrives.
class IBusGlobalEngineObserver {
 public:
  explicit IBusGlobalEngineObserver(std::function<void()> changed);
  ~IBusGlobalEngineObserver();
  IBusGlobalEngineObserver(const IBusGlobalEngineObserver&) = delete;
  IBusGlobalEngineObserver& operator=(const IBusGlobalEngineObserver&) = delete;

  // The global engine's name as last reported; none before the first
  // report, without a daemon, or when the daemon has none.
  const std::optional<std::string>& engine() const;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace tolv::platform
