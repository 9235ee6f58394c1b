#pragma once

#include <functional>
#include <memory>

namespace tolv::platform {

// Tells when the user enables or disables input sources on an IBus desktop:
// whenever IBus's preloaded engines change, from this process or another.
// Changes arrive on the main thread while its event loop runs (GLib's main
// context, which Qt's loop drives). Without IBus's settings schema nothing
// ever arrives.
class IBusEnabledSourcesObserver {
 public:
  explicit IBusEnabledSourcesObserver(std::function<void()> changed);
  ~IBusEnabledSourcesObserver();
  IBusEnabledSourcesObserver(const IBusEnabledSourcesObserver&) = delete;
  IBusEnabledSourcesObserver& operator=(const IBusEnabledSourcesObserver&) = delete;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace tolv::platform
