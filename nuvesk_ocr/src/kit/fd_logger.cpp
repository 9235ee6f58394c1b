/*
 * Builds each log line in memory and writes it to standard output when its FDLogger is destroyed.
 */
#include "kit/fd_logger.h"

#include <atomic>
#include <cstdio>

namespace nuvesk::ocr::fastdeploy {
namespace {

// Atomic, so threads can log while SetLogger runs.
std::atomic<bool> info_enabled{true};
std::atomic<bool> warning_enabled{true};

}  // namespace

void SetLogger(bool enable_info, bool enable_warning) {
  info_enabled = enable_info;
  warning_enabled = enable_warning;
}

bool InfoLoggingEnabled() { return info_enabled; }
bool WarningLoggingEnabled() { return warning_enabled; }

// The switch is read once per line, so a later SetLogger call does not affect a line already
// begun.
FDLogger::FDLogger(bool enabled, const std::string& prefix) : enabled_(enabled) {
  if (enabled_) line_ << prefix << ' ';
}

// One write per line, so lines of several threads do not interleave.
FDLogger::~FDLogger() {
  if (!enabled_) return;
  line_ << '\n';
  const std::string text = line_.str();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace nuvesk::ocr::fastdeploy
