#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>

#include "TolvCore/Foundation/log_system.h"

namespace tolv::core::testing {

// A system log that appends every entry, debug included, to a file, so a
// test can read what a process logged.
class FileSystemLog final : public SystemLog {
 public:
  explicit FileSystemLog(const std::filesystem::path& file) : out_(file, std::ios::app) {}

  bool isEnabled(std::string_view, std::string_view, Level) const override { return true; }
  void write(std::string_view subsystem, std::string_view category, Level,
             std::string_view message) override {
    std::lock_guard lock(mutex_);
    out_ << subsystem << ' ' << category << ' ' << message << '\n';
    out_.flush();
  }

 private:
  std::mutex mutex_;
  std::ofstream out_;
};

}  // namespace tolv::core::testing
