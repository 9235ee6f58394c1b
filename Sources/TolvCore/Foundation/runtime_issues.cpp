#include "TolvCore/Foundation/runtime_issues.h"

#include <array>
#include <cmath>

#include "Platform/Scheduling/main_loop_activity.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "Platform/Scheduling/scheduler.h"

namespace tolv::core {
namespace {

// An issue is delivered once per key within this window, and at most this
// many distinct keys are delivered within it.
constexpr double kDedupWindowSeconds = 60;
constexpr std::size_t kMaxRecentKeys = 128;
// The service's stall limit. A sanitizer build is many times slower: in the
// GNOME desktop test, which unwinds every allocation's stack the slow way
// (most of the service's time there), the service's start takes 6 times as
// long and the learning after a commit 12-16 times, and a key that needs the
// candidates waits for a language's first load or that learning (the main
// thread stood at most 0.26 s in a release build on the same machine).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kServiceStallSeconds = 10.0;
#else
constexpr double kServiceStallSeconds = 1.0;
#endif
// A longer gap between two ticks (the process was suspended, or the worker
// starved) restarts the measurement rather than blaming the main thread.
constexpr double kTickGapSeconds = 2.5;
constexpr double kFlushIntervalSeconds = 60;
// The main loop's wake-ups a quiet tick may see: the run of the probe, and
// the turn that follows it.
constexpr std::uint64_t kProbeWakeups = 2;

constexpr std::string_view kApiPrefix = "/api/v1/";
// The crash upload itself lives in this group; reporting its failures would
// feed the queue it is trying to empty.
constexpr std::string_view kUploadGroup = "client";
constexpr std::array<std::string_view, 7> kNamedGroups = {"ai",     "account", "sync", "offline",
                                                          "backup", "config",  "packs"};

// The summary for a failed request to `path`, or none when it is not reported.
std::optional<std::string> httpSummary(std::string_view path) {
  if (!path.starts_with(kApiPrefix)) return std::nullopt;
  std::string_view rest = path.substr(kApiPrefix.size());
  std::string_view group;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const auto piece = rest.substr(0, slash);
    if (!piece.empty()) {
      group = piece;
      break;
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (group == kUploadGroup) return std::nullopt;
  for (const auto named : kNamedGroups) {
    if (group == named) return "HTTP " + std::string(group);
  }
  return "HTTP API";
}

}  // namespace

const std::shared_ptr<RuntimeIssues>& RuntimeIssues::shared() {
  static const std::shared_ptr<RuntimeIssues> instance = make(systemEnvironment());
  return instance;
}

RuntimeIssues::Environment RuntimeIssues::systemEnvironment() {
  return Environment{
      .uptime =
          [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
          },
      .mainQueue = &platform::QtScheduler::main(),
      .mainLoop = &platform::MainLoopActivity::ofMainThread(),
      .stallSeconds = kServiceStallSeconds,
  };
}

std::shared_ptr<RuntimeIssues> RuntimeIssues::make(Environment environment) {
  return std::make_shared<RuntimeIssues>(Key(), std::move(environment));
}

RuntimeIssues::RuntimeIssues(Key, Environment environment)
    : environment_(std::move(environment)), worker_(std::string(kWorkerLabel)) {}

void RuntimeIssues::http(std::optional<std::string_view> path, int status, bool cancelled) {
  if (cancelled || !path || (status >= 200 && status <= 399)) return;
  if (auto summary = httpSummary(*path)) failure(std::move(*summary), status);
}

void RuntimeIssues::failure(std::string summary, std::int64_t code) {
  emitIssue(std::string(kErrorKind), std::move(summary), "code=" + std::to_string(code));
}

void RuntimeIssues::configure(Sink write) {
  worker_.async([self = shared_from_this(), write = std::move(write)]() mutable {
    self->configureOnWorker(std::move(write));
  });
}

void RuntimeIssues::monitor(bool enabled, Flush flush) {
  worker_.async([self = shared_from_this(), enabled, flush = std::move(flush)]() mutable {
    self->monitorOnWorker(enabled, std::move(flush));
  });
}

void RuntimeIssues::tick(Flush flush) {
  worker_.async([self = shared_from_this(), flush = std::move(flush)] { self->stepOnWorker(flush); });
}

void RuntimeIssues::emitIssue(std::string kind, std::string summary, std::string detail) {
  worker_.async([self = shared_from_this(), kind = std::move(kind), summary = std::move(summary),
                 detail = std::move(detail)] { self->emitOnWorker(kind, summary, detail); });
}

bool RuntimeIssues::isAsleep() {
  bool asleep = false;
  worker_.sync([this, &asleep] { asleep = asleep_; });
  return asleep;
}

void RuntimeIssues::drain() {
  worker_.sync([] {});
}

void RuntimeIssues::configureOnWorker(Sink write) { write_ = std::move(write); }

void RuntimeIssues::monitorOnWorker(bool enabled, Flush flush) {
  if (timer_) worker_.cancelTimer(*timer_);
  timer_.reset();
  probe_.reset();
  asleep_ = false;
  quietTicks_ = 0;
  if (environment_.mainLoop) environment_.mainLoop->callAtNextWakeup(nullptr);
  flush_ = enabled ? std::move(flush) : Flush();
  if (enabled) startTimerOnWorker();
}

void RuntimeIssues::startTimerOnWorker() {
  if (environment_.mainLoop) lastWakeups_ = environment_.mainLoop->wakeups();
  probed_ = false;
  // Weak, so a running watchdog does not keep the reporter alive.
  timer_ = worker_.startTimer(environment_.tickPeriod, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->stepOnWorker(self->flush_);
  });
}

void RuntimeIssues::stepOnWorker(const Flush& flush) {
  if (asleep_ || sleptOnWorker()) return;
  tickOnWorker(flush);
}

bool RuntimeIssues::sleptOnWorker() {
  if (!environment_.mainLoop || !timer_) return false;
  const std::uint64_t wakeups = environment_.mainLoop->wakeups();
  // A quiet tick follows a probe that was answered (an unanswered one may be
  // a stall beginning) and few wake-ups.
  const bool quiet = probed_ && !probe_ && wakeups - lastWakeups_ <= kProbeWakeups;
  lastWakeups_ = wakeups;
  quietTicks_ = quiet ? quietTicks_ + 1 : 0;
  if (quietTicks_ <= kQuietTicksBeforeSleep) return false;
  // Asleep before this tick posts its probe, whose run would wake it again.
  worker_.cancelTimer(*timer_);
  timer_.reset();
  asleep_ = true;
  quietTicks_ = 0;
  environment_.mainLoop->callAtNextWakeup([weak = weak_from_this()] {
    if (const auto self = weak.lock()) {
      self->worker_.async([self] {
        if (!self->asleep_) return;
        self->asleep_ = false;
        self->startTimerOnWorker();
      });
    }
  });
  return true;
}

void RuntimeIssues::tickOnWorker(const Flush& flush) {
  const double now = environment_.uptime();
  if (!probe_) {
    const QUuid probe = QUuid::createUuid();
    probe_ = probe;
    probed_ = true;
    since_ = now;
    reported_ = false;
    // The main-queue task holds the reporter until it has run.
    environment_.mainQueue->post([self = shared_from_this(), probe] {
      self->worker_.async([self, probe] {
        if (self->probe_ == probe) self->probe_.reset();
      });
    });
  } else if (now - lastTick_ > kTickGapSeconds) {
    since_ = now;
  } else if (!reported_ && now - since_ >= environment_.stallSeconds) {
    reported_ = true;
    const auto observedMs = static_cast<std::int64_t>(std::trunc((now - since_) * 1000));
    emitOnWorker(std::string(kWatchdogKind), std::string(kStallSummary),
                 "observed_ms=" + std::to_string(observedMs));
  }
  lastTick_ = now;
  if (now >= nextFlush_) {
    nextFlush_ = now + kFlushIntervalSeconds;
    if (flush) flush();
  }
}

void RuntimeIssues::emitOnWorker(const std::string& kind, const std::string& summary,
                                 const std::string& detail) {
  if (!write_) return;
  const double now = environment_.uptime();
  std::erase_if(recent_, [now](const auto& entry) { return now - entry.second >= kDedupWindowSeconds; });
  const std::string key = kind == kWatchdogKind ? summary : summary + detail;
  if (recent_.contains(key) || recent_.size() >= kMaxRecentKeys) return;
  recent_.emplace(key, now);
  write_(kind, summary, detail);
}

}  // namespace tolv::core
