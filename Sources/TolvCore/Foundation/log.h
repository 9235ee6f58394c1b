#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "TolvCore/Foundation/log_system.h"

namespace tolv::core {

// The application's one front to the system log. Callers format the whole
// message themselves; it is stored as public text after the redaction of
// log_redaction.h, so a message never carries typed text, and never a token
// or a phone number on purpose. Every operation may be called from any thread
// and never fails towards its caller.
class Log {
 public:
  enum class Category { engine, ipc, panel, net };
  static constexpr std::array<Category, 4> kAllCategories = {Category::engine, Category::ipc, Category::panel,
                                                             Category::net};
  static std::string_view code(Category category);
  // Exactly the four codes, case-sensitive.
  static std::optional<Category> category(std::string_view code);

  static constexpr std::string_view subsystem = "cn.sarvelun.inputmethod.TolvType";

  // The system-log destination of one category.
  class Logger {
   public:
    explicit Logger(Category category) : category_(category) {}
    Category category() const { return category_; }
    bool isEnabled(SystemLog::Level level) const;
    void write(SystemLog::Level level, std::string_view message) const;

   private:
    Category category_;
  };
  static const Logger& logger(Category category);

  static void debug(Category category, std::string_view message);
  static void info(Category category, std::string_view message);
  // Written at the error level.
  static void warn(Category category, std::string_view message);
  // Reports an "error" issue summarised by the category and the call site
  // (see fileIdentifier), then writes the message at the error level.
  static void error(Category category, std::string_view message,
                    std::source_location site = std::source_location::current());
  // Reports a failure of online speech recognition; writes no entry.
  static void speechFailure(std::int64_t code);
  // A failed engine-interface call `operation`: logs "FFI <operation> 失败"
  // with the non-empty detail and engine error through `error` under
  // `engine`, and appends the same message to the crash log.
  static void ffiFailure(std::string_view operation, std::string_view detail,
                         std::optional<std::string_view> engineError = std::nullopt);

  // The call site's file as "<module>/<path>": the part after the source
  // tree's "Sources/" folder, else the last two path components, so that no
  // build machine's folders reach a report.
  static std::string fileIdentifier(std::string_view path);

  // Routes every logger to `systemLog`; null restores the journal. For tests.
  static void useSystemLog(std::shared_ptr<SystemLog> systemLog);

  Log() = delete;

 private:
  static void write(Category category, SystemLog::Level level, std::string_view message);
};

}  // namespace tolv::core
