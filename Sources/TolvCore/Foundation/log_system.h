#pragma once

#include <memory>
#include <string_view>

namespace tolv::core {

// The platform's system log as `Log` uses it: entries filed under a
// subsystem and a category, each at a level that the log may have disabled.
// Tests substitute a recording implementation.
class SystemLog {
 public:
  enum class Level { debug, info, error };

  virtual ~SystemLog() = default;
  virtual bool isEnabled(std::string_view subsystem, std::string_view category, Level level) const = 0;
  // Never fails towards the caller; `message` is stored as it is.
  virtual void write(std::string_view subsystem, std::string_view category, Level level,
                     std::string_view message) = 0;
};

// The systemd journal. Debug entries are enabled only when the environment
// variable TOLV_LOG_DEBUG is set and not empty when the log is made; the other
// levels always are.
std::shared_ptr<SystemLog> makeJournalLog();

}  // namespace tolv::core
