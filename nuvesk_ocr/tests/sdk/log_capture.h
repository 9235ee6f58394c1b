#pragma once

#include <memory>
#include <string>
#include <vector>

namespace spdlog {
class logger;
}

namespace nuvesk::ocr::testing {

// Collects what the library logs while it lives (every level), in place of
// the default logger, which it puts back at the end.
class LogCapture {
 public:
  struct Entry {
    char level;  // 'D', 'I', 'W' or 'E'
    std::string function;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Entry> Entries() const;
  // The texts logged at `level`, in order.
  std::vector<std::string> Texts(char level) const;
  bool Logged(char level, const std::string& text) const;
  void Clear();

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace nuvesk::ocr::testing
