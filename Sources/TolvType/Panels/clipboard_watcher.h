#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tolv::core {
class ClipboardHistory;
class ImeSettings;
}  // namespace tolv::core

namespace tolv::platform {
class Clipboard;
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

// Records the texts the user copies anywhere into the clipboard history.
// The desktop's clipboard tells of each change, so an idle desktop costs no
// wake-up: each change of its count is looked at once, and only its plain
// text is offered to the history, which applies its own rules (secure input,
// length, repeats, concealed copies). Watches only while clipboard history
// is on. Main thread only.
class ClipboardWatcher {
 public:
  struct Environment {
    core::ClipboardHistory* history = nullptr;
    platform::Clipboard* clipboard = nullptr;
    std::shared_ptr<core::ImeSettings> settings;
    platform::Scheduler* mainQueue = nullptr;
    // Seconds since 1970.
    std::function<double()> now;
    // Told of every text the history recorded, in this order.
    std::function<void()> refreshPanel;
    std::function<void(const std::string& text)> copied;

    static Environment standard();
  };

  static ClipboardWatcher& shared();

  explicit ClipboardWatcher(Environment environment);
  ~ClipboardWatcher();
  ClipboardWatcher(const ClipboardWatcher&) = delete;
  ClipboardWatcher& operator=(const ClipboardWatcher&) = delete;

  // Copies the clipboard settings into the history and starts or stops
  // watching.
  void applySettings();
  bool isWatching() const { return watching_; }

 private:
  void start();
  void stop();
  void look();

  Environment environment_;
  bool watching_ = false;
  // The look at what the clipboard held when watching began, until it ran.
  std::optional<std::uint64_t> firstLook_;
  std::int64_t lastChangeCount_;
};

}  // namespace tolv::app
