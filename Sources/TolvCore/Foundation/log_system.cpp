#include "TolvCore/Foundation/log_system.h"

#include <syslog.h>

#include <cstdlib>
#include <string>

// Every entry would otherwise name this file as its source location.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

namespace tolv::core {
namespace {

class JournalLog final : public SystemLog {
 public:
  JournalLog() {
    const char* debug = std::getenv("TOLV_LOG_DEBUG");
    debugEnabled_ = debug != nullptr && *debug != '\0';
  }

  bool isEnabled(std::string_view, std::string_view, Level level) const override {
    return level != Level::debug || debugEnabled_;
  }

  void write(std::string_view subsystem, std::string_view category, Level level,
             std::string_view message) override {
    const std::string subsystemText(subsystem);
    const std::string categoryText(category);
    const std::string messageText(message);
    // The message is always an argument, never a format. Without a journal
    // (no socket) the call fails, and the entry is dropped.
    sd_journal_send("MESSAGE=%s", messageText.c_str(), "PRIORITY=%i", priority(level), "SYSLOG_IDENTIFIER=%s",
                    subsystemText.c_str(), "TOLV_CATEGORY=%s", categoryText.c_str(), nullptr);
  }

 private:
  static int priority(Level level) {
    switch (level) {
      case Level::debug:
        return LOG_DEBUG;
      case Level::info:
        return LOG_INFO;
      case Level::error:
        return LOG_ERR;
    }
    return LOG_ERR;
  }

  bool debugEnabled_ = false;
};

}  // namespace

std::shared_ptr<SystemLog> makeJournalLog() { return std::make_shared<JournalLog>(); }

}  // namespace tolv::core
