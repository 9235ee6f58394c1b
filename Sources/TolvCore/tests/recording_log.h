#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TolvCore/Foundation/log_system.h"

namespace tolv::core::testing {

// A system log that keeps every message, for tests that check what was
// logged (install it with Log::useSystemLog). Any thread.
class RecordingLog final : public SystemLog {
 public:
  bool isEnabled(std::string_view, std::string_view, Level) const override { return true; }
  void write(std::string_view, std::string_view, Level, std::string_view message) override {
    std::lock_guard lock(mutex);
    messages.emplace_back(message);
  }
  // The messages logged since the last call.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(messages, {});
  }

  std::mutex mutex;
  std::vector<std::string> messages;
};

}  // namespace tolv::core::testing
