/*
 * Sends log entries to one replaceable system log and feeds failures to the issue reports and the
 * crash log. The level methods meet in Log::write(), which checks the level, redacts the text and
 * passes it on. error() also reports an issue named after its call site, and ffiFailure() builds
 * on error(). The current log sits in a slot behind a mutex.
 */
#include "TolvCore/Foundation/log.h"

#include <mutex>

#include "TolvCore/Foundation/crash_log.h"
#include "TolvCore/Foundation/log_redaction.h"
#include "TolvCore/Foundation/runtime_issues.h"

namespace tolv::core {
namespace {

constexpr std::string_view kSpeechFailureSummary = "在线语音识别";

std::mutex systemLogMutex;

// Built on first use, so logging during the static initialisation of another source file finds a
// ready slot. Callers hold systemLogMutex.
std::shared_ptr<SystemLog>& systemLogSlot() {
  static std::shared_ptr<SystemLog> systemLog = makeJournalLog();
  return systemLog;
}

// Returns a shared owner, so an entry being written keeps its log alive when useSystemLog() swaps
// it, and the mutex is not held while writing.
std::shared_ptr<SystemLog> currentSystemLog() {
  std::lock_guard lock(systemLogMutex);
  return systemLogSlot();
}

}  // namespace

std::string_view Log::code(Category category) {
  switch (category) {
    case Category::engine:
      return "engine";
    case Category::ipc:
      return "ipc";
    case Category::panel:
      return "panel";
    case Category::net:
      return "net";
  }
  // Reached only by a value outside the enumeration.
  return "engine";
}

std::optional<Log::Category> Log::category(std::string_view code) {
  // Compares against code(), so the two directions cannot disagree.
  for (const auto category : kAllCategories) {
    if (Log::code(category) == code) return category;
  }
  return std::nullopt;
}

bool Log::Logger::isEnabled(SystemLog::Level level) const {
  return currentSystemLog()->isEnabled(subsystem, code(category_), level);
}

void Log::Logger::write(SystemLog::Level level, std::string_view message) const {
  currentSystemLog()->write(subsystem, code(category_), level, message);
}

const Log::Logger& Log::logger(Category category) {
  // The order must follow the enumeration, because the category's value is the index: net is 3 and
  // takes the last entry.
  static const std::array<Logger, 4> loggers = {Logger(Category::engine), Logger(Category::ipc),
                                                Logger(Category::panel), Logger(Category::net)};
  return loggers[static_cast<std::size_t>(category)];
}

void Log::write(Category category, SystemLog::Level level, std::string_view message) {
  // One lookup: the level is checked on the log that takes the entry.
  const auto systemLog = currentSystemLog();
  // Checked first so that a disabled level costs no redaction.
  if (!systemLog->isEnabled(subsystem, code(category), level)) return;
  systemLog->write(subsystem, code(category), level, redactLogText(message));
}

void Log::debug(Category category, std::string_view message) {
  write(category, SystemLog::Level::debug, message);
}

void Log::info(Category category, std::string_view message) {
  write(category, SystemLog::Level::info, message);
}

void Log::warn(Category category, std::string_view message) {
  write(category, SystemLog::Level::error, message);
}

void Log::error(Category category, std::string_view message, std::source_location site) {
  // The summary holds the place and not the message, for example "net
  // TolvCore/Foundation/a.cpp:42", so repeated failures at one call share a summary whatever their
  // text.
  RuntimeIssues::shared()->failure(std::string(code(category)) + " " + fileIdentifier(site.file_name()) +
                                       ":" + std::to_string(site.line()),
                                   0);
  write(category, SystemLog::Level::error, message);
}

void Log::speechFailure(std::int64_t code) {
  RuntimeIssues::shared()->failure(std::string(kSpeechFailureSummary), code);
}

void Log::ffiFailure(std::string_view operation, std::string_view detail,
                     std::optional<std::string_view> engineError) {
  std::string message = "FFI " + std::string(operation) + " 失败";
  if (!detail.empty()) message += "  " + std::string(detail);
  if (engineError && !engineError->empty()) message += "  引擎: " + std::string(*engineError);
  // The issue names this file and line, not the caller's.
  error(Category::engine, message);
  // Redacted here as well, since the redaction in write() covers only the system log's copy.
  CrashLog::shared()->append("FFI", redactLogText(message));
}

std::string Log::fileIdentifier(std::string_view path) {
  constexpr std::string_view sources = "Sources/";
  // Takes the last "Sources/" that is a whole folder name: "/b/Sources/TolvCore/a.cpp" gives
  // "TolvCore/a.cpp", while a last match inside "MySources/" falls through to the rule below.
  if (const auto at = path.rfind(sources); at != std::string_view::npos && (at == 0 || path[at - 1] == '/')) {
    return std::string(path.substr(at + sources.size()));
  }
  const auto last = path.rfind('/');
  // A path without a folder to keep is returned whole; testing for 0 also keeps last - 1 from
  // wrapping around.
  if (last == std::string_view::npos || last == 0) return std::string(path);
  // "/home/app/log.cpp" gives "app/log.cpp"; "app/log.cpp" has no earlier slash and stays as it
  // is.
  const auto previous = path.rfind('/', last - 1);
  return std::string(previous == std::string_view::npos ? path : path.substr(previous + 1));
}

void Log::useSystemLog(std::shared_ptr<SystemLog> systemLog) {
  std::lock_guard lock(systemLogMutex);
  systemLogSlot() = systemLog ? std::move(systemLog) : makeJournalLog();
}

}  // namespace tolv::core
