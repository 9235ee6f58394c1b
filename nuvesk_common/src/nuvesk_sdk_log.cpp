/*
 * Puts a small logging interface on top of spdlog's process-wide registry. Initialisation checks
 * the level, makes the folder and installs a rotating file logger as the default; the level
 * functions all go through log_at, which looks up the current default on each call. Logger, level,
 * flush rule and pattern are therefore shared by the whole process.
 */
#include "nuvesk_sdk_log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <iostream>

#include <unistd.h>

#include "nuvesk_platform.h"

namespace nuvesk::common {
namespace {

constexpr int kLevelOff = 6;
// Gives lines such as "I 03-07 14:05:09.123 4242 Fn:12] text": level letter, local time, thread
// id, function, line and message.
constexpr const char* kLinePattern = "%L %m-%d %H:%M:%S.%e %t %!:%#] %v";

bool folder_exists(const std::string& folder) { return access(folder.c_str(), F_OK) == 0; }

// "logs" and "logs/" both give "logs/sdk.log" for the name "sdk".
std::string log_file_path(const std::string& folder, const std::string& name) {
  std::string path = folder;
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
  return path + name + ".log";
}

bool install_file_logger(const std::string& folder, int sizeMiB, int count,
                         const std::string& name) {
  if (!folder_exists(folder) && !CNuveskTools::MakePath(folder.c_str())) {
    std::cout << "create log folder " << folder << " failed." << std::endl;
    return false;
  }
  try {
    const std::size_t maxBytes = static_cast<std::size_t>(sizeMiB) * 1'048'576;
    // spdlog counts only the rotated files here, not the one being written: a count of 3 passes 2.
    const std::size_t olderFiles = static_cast<std::size_t>(count) - 1;
    // This also registers the name, and throws if it is taken or the file cannot be opened. The
    // default is replaced only on the next statement, so a failure leaves the old logger in use.
    auto logger = spdlog::rotating_logger_mt(name, log_file_path(folder, name), maxBytes,
                                             olderFiles, false);
    spdlog::set_default_logger(std::move(logger));
  } catch (const std::exception&) {
    std::cout << "set default logger failed" << std::endl;
    return false;
  }
  return true;
}

// The stream's text is taken only once the level test passed, and it always
// travels as an argument so that braces in it are printed as they are.
void log_at(spdlog::level::level_enum level, const std::stringstream& message, const char* file,
            const char* function, int line) {
  // Null once spdlog::shutdown has run, which is what silences the level functions.
  spdlog::logger* logger = spdlog::default_logger_raw();
  if (logger == nullptr || !logger->should_log(level)) return;
  const spdlog::source_loc where{file != nullptr ? file : "", line,
                                 function != nullptr ? function : ""};
  logger->log(where, level, "{}", message.str());
}

}  // namespace
}  // namespace nuvesk::common

bool NuveskLoggerInit(const std::string& folder, int level, int sizeMiB, int count,
                      const std::string& name, bool /*unused*/) {
  using namespace nuvesk::common;
  if (level < 0 || level > kLevelOff) {
    std::cout << "invalid log level " << level << std::endl;
    return false;
  }
  // No file logger is made on this path; the current loggers stay registered and are muted by
  // set_level below.
  if (level == kLevelOff || sizeMiB <= 0 || count <= 0) {
    level = kLevelOff;
  } else if (!install_file_logger(folder, sizeMiB, count, name)) {
    return false;
  }
  // These settings reach the loggers registered so far, so they follow the installation. Lines at
  // info and above are flushed at once; lower ones may stay buffered.
  spdlog::flush_on(spdlog::level::info);
  // spdlog numbers its levels 0 (trace) to 6 (off), so the checked number converts directly.
  spdlog::set_level(static_cast<spdlog::level::level_enum>(level));
  spdlog::set_pattern(kLinePattern, spdlog::pattern_time_type::local);
  return true;
}

// Emptying the registry also frees the logger names for a later initialisation.
void NuveskLoggerUninit() { spdlog::shutdown(); }

void NuveskLogD(const std::stringstream& message, const char* file, const char* function,
                int line) {
  nuvesk::common::log_at(spdlog::level::debug, message, file, function, line);
}

void NuveskLogI(const std::stringstream& message, const char* file, const char* function,
                int line) {
  nuvesk::common::log_at(spdlog::level::info, message, file, function, line);
}

void NuveskLogW(const std::stringstream& message, const char* file, const char* function,
                int line) {
  nuvesk::common::log_at(spdlog::level::warn, message, file, function, line);
}

void NuveskLogE(const std::stringstream& message, const char* file, const char* function,
                int line) {
  nuvesk::common::log_at(spdlog::level::err, message, file, function, line);
}
