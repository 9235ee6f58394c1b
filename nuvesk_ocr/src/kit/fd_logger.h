#pragma once

// The kit's log lines: "[ERROR] <file>(<line>)::<function>\t<message>" on
// standard output, one line per message. Info and warning lines can be
// switched off process-wide with SetLogger; errors are always written.

#include <sstream>
#include <string>

namespace nuvesk::ocr::fastdeploy {

// Switches the kit's info and warning lines on or off.
void SetLogger(bool enable_info, bool enable_warning);
bool InfoLoggingEnabled();
bool WarningLoggingEnabled();

// Collects one line and writes it, with a line break, when destroyed.
class FDLogger {
 public:
  FDLogger(bool enabled, const std::string& prefix);
  ~FDLogger();
  FDLogger(const FDLogger&) = delete;
  FDLogger& operator=(const FDLogger&) = delete;

  template <class T>
  FDLogger& operator<<(const T& value) {
    if (enabled_) line_ << value;
    return *this;
  }

 private:
  bool enabled_;
  std::ostringstream line_;
};

}  // namespace nuvesk::ocr::fastdeploy

#define FD_LOG_LINE(enabled, prefix)                                                   \
  ::nuvesk::ocr::fastdeploy::FDLogger((enabled), (prefix)) << __FILE__ << "(" << __LINE__ \
                                                           << ")::" << __func__ << "\t"
#define FDERROR FD_LOG_LINE(true, "[ERROR]")
#define FDWARNING FD_LOG_LINE(::nuvesk::ocr::fastdeploy::WarningLoggingEnabled(), "[WARNING]")
#define FDINFO FD_LOG_LINE(::nuvesk::ocr::fastdeploy::InfoLoggingEnabled(), "[INFO]")
