/*
 * Swaps spdlog's default logger for one that writes to an in-memory sink, and restores the former
 * one on destruction. Queries work on copies of the entries, so logging may go on while a test
 * inspects them.
 */
#include "sdk/log_capture.h"

#include <algorithm>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace nuvesk::ocr::testing {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<Entry> Entries() {
    // The base sink holds this same mutex while it calls sink_it_, which therefore must not lock
    // it again.
    const std::lock_guard lock(mutex_);
    return entries_;
  }
  void Clear() {
    const std::lock_guard lock(mutex_);
    entries_.clear();
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    // Indexed by spdlog's level number: trace is 0 and gives 'T', err is 4 and gives 'E'.
    static constexpr char kLevels[] = "TDIWECO";
    entries_.push_back({kLevels[message.level],
                        message.source.funcname != nullptr ? message.source.funcname : "",
                        std::string(message.payload.data(), message.payload.size())});
  }
  void flush_() override {}

 private:
  std::vector<Entry> entries_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()), previous_(spdlog::default_logger()) {
  auto logger = std::make_shared<spdlog::logger>("capture", sink_);
  // A new logger starts at info and would drop debug and trace messages.
  logger->set_level(spdlog::level::trace);
  spdlog::set_default_logger(std::move(logger));
}

LogCapture::~LogCapture() { spdlog::set_default_logger(previous_); }

std::vector<LogCapture::Entry> LogCapture::Entries() const { return sink_->Entries(); }

std::vector<std::string> LogCapture::Texts(char level) const {
  std::vector<std::string> texts;
  for (const Entry& entry : Entries()) {
    if (entry.level == level) texts.push_back(entry.text);
  }
  return texts;
}

bool LogCapture::Logged(char level, const std::string& text) const {
  const std::vector<std::string> texts = Texts(level);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void LogCapture::Clear() { sink_->Clear(); }

}  // namespace nuvesk::ocr::testing
