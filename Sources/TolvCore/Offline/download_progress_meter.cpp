/*
 * Turns byte counts into the share received, the time left and a speed, where restart() seeds the
 * samples that report() extends, trims to the window and measures from.
 */
#include "TolvCore/Offline/download_progress_meter.h"

#include <algorithm>

namespace tolv::core {

double DownloadProgress::fraction() const {
  if (totalBytes <= 0) return 0;
  return std::min(1.0, static_cast<double>(bytesReceived) / static_cast<double>(totalBytes));
}

std::optional<double> DownloadProgress::etaSeconds() const {
  if (bytesPerSecond <= 1 || bytesReceived >= totalBytes) return std::nullopt;
  return static_cast<double>(totalBytes - bytesReceived) / bytesPerSecond;
}

void DownloadProgressMeter::restart(Clock::time_point now, std::int64_t received) {
  // lastReport_ stays, so an unforced report soon after a restart can still be held back.
  samples_.assign(1, {now, received});
}

std::optional<DownloadProgress> DownloadProgressMeter::report(Clock::time_point now, std::int64_t received,
                                                              std::int64_t total, bool force) {
  if (!force && lastReport_ && now - *lastReport_ < kMinimumInterval) return std::nullopt;
  lastReport_ = now;
  samples_.emplace_back(now, received);
  // A sample exactly as old as the window stays.
  while (!samples_.empty() && now - samples_.front().first > kSpeedWindow) samples_.pop_front();

  double speed = 0;
  if (samples_.size() >= 2) {
    const auto [start, startReceived] = samples_.front();
    const double seconds = std::chrono::duration<double>(now - start).count();
    // From 1,000,000 bytes to 3,000,000 over 2 s gives 1,000,000 bytes per second; a span of 0.2 s
    // or less counts as speed 0, for which etaSeconds() gives none.
    if (seconds > 0.2) speed = static_cast<double>(received - startReceived) / seconds;
  }
  return DownloadProgress{received, total, std::max(speed, 0.0)};
}

}  // namespace tolv::core
