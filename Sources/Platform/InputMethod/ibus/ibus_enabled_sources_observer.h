#pragma once

#include <functional>
#include <memory>

namespace tolv::platform {

// Tells when the user enables or disables input sources on an IBus desktop:
// whenever the desktop's list of enabled engines changes (GNOME's input
// sources, or IBus's preloaded engines elsewhere), from this process or
// another. Changes arrive on the main thread while its event loop runs
// (GLib's main context, which Qt's loop drives). Without the list's settings
// schema nothing ever arrives.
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
