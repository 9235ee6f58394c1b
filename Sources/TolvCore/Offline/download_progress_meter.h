#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace tolv::core {

// How far a package download has come.
struct DownloadProgress {
  std::int64_t bytesReceived = 0;  // bytes of the file on disk so far
  std::int64_t totalBytes = 0;     // the expected size
  double bytesPerSecond = 0;       // never negative

  // 0 without a known size, else the share received, at most 1.
  double fraction() const;
  // The seconds still needed at the current speed; none at 1 byte per second
  // or less, and once everything is there.
  std::optional<double> etaSeconds() const;
  bool operator==(const DownloadProgress&) const = default;
};

// Paces the progress reports of a download and measures its speed: reports
// come at most every 0.25 s unless forced, and the speed is averaged over the
// last 2.5 s. The clock is given by the caller.
class DownloadProgressMeter {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::milliseconds kMinimumInterval{250};
  static constexpr std::chrono::milliseconds kSpeedWindow{2500};

  // Starts measuring from `received` bytes at `now`, forgetting earlier samples.
  void restart(Clock::time_point now, std::int64_t received);
  // The report to give now, or none when the last one is too recent and the
  // report is not forced.
  std::optional<DownloadProgress> report(Clock::time_point now, std::int64_t received, std::int64_t total,
                                         bool force);

 private:
  std::deque<std::pair<Clock::time_point, std::int64_t>> samples_;
  std::optional<Clock::time_point> lastReport_;
};

}  // namespace tolv::core
