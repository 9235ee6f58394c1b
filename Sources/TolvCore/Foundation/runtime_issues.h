#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QUuid>

#include "Platform/Scheduling/serial_queue.h"

namespace tolv::platform {
class MainLoopActivity;
class Scheduler;
}

namespace tolv::core {

// Collects the non-fatal problems of the running process (failed service
// calls, failures reported with a code, stalls of the main thread),
// de-duplicates them and hands each new one to a sink. It also runs the
// main-thread watchdog, whose tick asks for the periodic crash-report flush.
// The watchdog sleeps after a few ticks in which the main loop woke only for
// its probe, and wakes with the loop's next wake-up: an idle process is not
// woken every second, and a stall always begins with a wake-up.
//
// All state lives on one serial worker queue; every public operation only
// queues work there and returns at once. Nothing is reported to callers.
class RuntimeIssues : public std::enable_shared_from_this<RuntimeIssues> {
 public:
  using Sink =
      std::function<void(const std::string& kind, const std::string& summary, const std::string& detail)>;
  using Flush = std::function<void()>;

  // What the reporter needs from the platform; tests replace the clock, the
  // main queue and the tick period.
  struct Environment {
    // Monotonic seconds (never wall time).
    std::function<double()> uptime;
    // The main thread's queue, which the watchdog probes; must outlive the
    // reporter.
    platform::Scheduler* mainQueue = nullptr;
    std::chrono::steady_clock::duration tickPeriod = std::chrono::seconds(1);
    // The main loop's wake-ups; without them the watchdog never sleeps. Must
    // outlive the reporter.
    platform::MainLoopActivity* mainLoop = nullptr;
    // A probe the main thread has not run for this long is a stall.
    double stallSeconds = 1.0;
  };

  // Ticks in a row in which the main loop woke at most for the probe, after
  // which the watchdog sleeps (at the next one).
  static constexpr int kQuietTicksBeforeSleep = 3;

  static constexpr std::string_view kWorkerLabel = "cn.sarvelun.ime.runtime-issues";
  static constexpr std::string_view kErrorKind = "error";
  static constexpr std::string_view kWatchdogKind = "watchdog";
  static constexpr std::string_view kStallSummary = "主线程无响应";

  // The process's reporter, made on first use with the system environment.
  static const std::shared_ptr<RuntimeIssues>& shared();
  // The steady clock and the Qt main thread.
  static Environment systemEnvironment();
  static std::shared_ptr<RuntimeIssues> make(Environment environment);

  // Only `make` can form the key: the reporter must be owned by a shared_ptr.
  class Key {
    friend class RuntimeIssues;
    Key() = default;
  };
  RuntimeIssues(Key, Environment environment);

  // Reports a finished service request that failed (see the filter in the
  // implementation); the filtering runs on the calling thread.
  void http(std::optional<std::string_view> path, int status, bool cancelled);
  // An "error" issue with detail "code=<code>".
  void failure(std::string summary, std::int64_t code);
  // Replaces the sink. Issues emitted without a sink are dropped.
  void configure(Sink write);
  // Stops any running watchdog; when enabled, starts one that ticks at once
  // and then every tick period, calling `flush` at most once a minute.
  void monitor(bool enabled, Flush flush);
  // One watchdog step and the flush check (what the watchdog's timer runs):
  // a running watchdog may fall asleep instead.
  void tick(Flush flush);
  // Whether a running watchdog sleeps now; waits for the operations queued
  // before it.
  bool isAsleep();
  // De-duplicates the issue and delivers it to the sink. (Named so because
  // Qt reserves the bare word as a macro.)
  void emitIssue(std::string kind, std::string summary, std::string detail);

  // Blocks until every operation queued so far has run. Must not be called
  // from the sink or the flush callback.
  void drain();

 private:
  void configureOnWorker(Sink write);
  void monitorOnWorker(bool enabled, Flush flush);
  void tickOnWorker(const Flush& flush);
  void startTimerOnWorker();
  // What the timer runs: sleep when quiet, else one tick.
  void stepOnWorker(const Flush& flush);
  // Puts the watchdog to sleep after its quiet ticks; true when it did.
  bool sleptOnWorker();
  void emitOnWorker(const std::string& kind, const std::string& summary, const std::string& detail);

  const Environment environment_;
  platform::SerialQueue worker_;

  // Touched only on worker_.
  Sink write_;
  std::optional<platform::SerialQueue::TimerId> timer_;
  Flush flush_;
  bool asleep_ = false;
  // A probe was posted since the timer started.
  bool probed_ = false;
  int quietTicks_ = 0;
  std::uint64_t lastWakeups_ = 0;
  std::optional<QUuid> probe_;
  double since_ = 0;
  double lastTick_ = 0;
  double nextFlush_ = 0;
  bool reported_ = false;
  std::map<std::string, double> recent_;
};

}  // namespace tolv::core
