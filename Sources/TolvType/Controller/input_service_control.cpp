/*
 * Brings up or shuts down the installed service by polling the processes that run from one bundle
 * path. A start reads the bundle's identifier and build, takes a lock for that identifier, then
 * repeats passes in which each candidate's readiness answer leads to success, failure, a request
 * to quit or more waiting. A launch happens only after a pass that left nothing to wait for. A
 * stop asks every matching process to quit, then polls until they are gone. Both let the main loop
 * run between polls and give up at a deadline.
 */
#include "TolvType/Controller/input_service_control.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <set>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_lock.h"
#include "Platform/Files/folders.h"
#include "Platform/Files/temporary_folder_name.h"
#include "Platform/Processes/application_processes.h"
#include "Platform/Processes/message_port.h"
#include "Platform/Scheduling/main_loop_wait.h"
#include "TolvType/Controller/input_service_readiness.h"
#include "TolvType/Controller/input_source_installer.h"

namespace tolv::app::InputSourceInstaller {
namespace {

namespace fs = std::filesystem;
using platform::BundleApplication;
using Verdict = InputServiceReadiness::Status::Case;

constexpr auto kStartTimeout = std::chrono::seconds(120);
constexpr auto kStopTimeout = std::chrono::seconds(15);
constexpr auto kPass = std::chrono::milliseconds(50);
// Applies to each query separately, and candidates are asked one after another, so a pass with
// several silent processes takes longer than kPass.
constexpr double kQueryTimeoutSeconds = 0.2;

// Lets queued work of the main loop run while waiting, where there is one.
void pause() { platform::runMainLoopFor(kPass); }

std::string pidText(pid_t pid) { return " (pid=" + std::to_string(pid) + ")"; }

// Returns the lock already held, so the caller must keep the object for as long as the start runs.
// The name contains the bundle identifier, which lets starts of different bundles proceed side by
// side. O_NOFOLLOW makes the open fail when the lock's path ends in a symbolic link.
std::optional<platform::LockFile> lockLaunch(std::string_view bundleID) {
  const auto folder = platform::Folders::temporary();
  if (!folder) return std::nullopt;
  std::error_code error;
  auto lock =
      platform::LockFile::open(*folder / platform::serviceLaunchLockName(bundleID), O_NOFOLLOW, error);
  // lock() hands back an error, so a true value here means the lock was not obtained.
  if (!lock || lock->lock(platform::LockFile::Mode::kExclusive)) return std::nullopt;
  return lock;
}

// One service start: the passes over the candidates until one is ready.
class ServiceStart {
 public:
  ServiceStart(fs::path bundleURL, std::string bundleID, std::string build,
               platform::ApplicationProcesses& processes)
      : bundleURL_(std::move(bundleURL)),
        target_(platform::Folders::standardised(bundleURL_)),
        bundleID_(std::move(bundleID)),
        build_(std::move(build)),
        processes_(processes) {}

  // The ready service's process id, or the failure's message.
  std::variant<pid_t, std::string> run() {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (true) {
      // Every pass judges afresh: a value kept from an earlier pass would block the launch even
      // after the process waited for had gone.
      pending_ = false;
      for (const auto& candidate : candidates()) {
        if (auto outcome = consider(candidate)) return *outcome;
      }
      // At most one launch is made per start. From then on only a ready candidate, a failure or
      // the deadline ends the loop. While an old service that was asked to quit is still alive,
      // pending_ stays true; once it has exited, isTarget drops it and the next pass can launch.
      if (launched_) {
        if (launchedPid_ && processes_.isTerminated(*launchedPid_))
          return std::string("新输入服务在就绪前退出");
      } else if (!pending_) {
        launched_ = true;
        auto launch = processes_.launch(bundleURL_);
        if (auto* error = std::get_if<std::string>(&launch)) return *error;
        launchedPid_ = std::get<pid_t>(launch);
      }
      // Checked after the candidates, so a service that turns ready in the last pass still counts
      // as a success.
      if (std::chrono::steady_clock::now() >= deadline) return std::string("等待输入服务响应超时");
      pause();
    }
  }

 private:
  bool isTarget(const BundleApplication& application) const {
    // The calling process can belong to the same bundle, so it must not count itself as a
    // candidate. The path test keeps out copies with the same identifier installed elsewhere.
    return application.pid != ownPid_ && !processes_.isTerminated(application.pid) &&
           application.bundleIdentifier == bundleID_ &&
           platform::Folders::standardised(application.bundleURL) == target_;
  }

  std::vector<BundleApplication> candidates() const {
    std::vector<BundleApplication> found;
    for (const auto& application : processes_.running(bundleID_)) {
      if (isTarget(application)) found.push_back(application);
    }
    // A new instance not listed yet is asked all the same.
    if (launchedPid_ && std::ranges::none_of(found, [&](const auto& a) { return a.pid == *launchedPid_; })) {
      BundleApplication launched{*launchedPid_, bundleID_, target_, false};
      if (isTarget(launched)) found.push_back(launched);
    }
    return found;
  }

  // The start's outcome when this candidate decides it.
  std::optional<std::variant<pid_t, std::string>> consider(const BundleApplication& candidate) {
    const auto status = InputServiceReadiness::status(bundleID_, candidate.pid, build_, kQueryTimeoutSeconds);
    switch (status.kind) {
      case Verdict::notRunning:
        // A regular instance (the settings application) or a helper never
        // becomes the service; anything else may still be starting.
        if (!candidate.regular && !platform::RemoteMessagePort::exists(
                                      InputServiceReadiness::helperMarkerName(bundleID_, candidate.pid))) {
          pending_ = true;
        }
        return std::nullopt;
      case Verdict::ready:
        return candidate.pid;
      case Verdict::buildMismatch:
        // With build_ "99" and a running "100" the result is less and the start fails, leaving the
        // newer service alone. With "100" against "99" the running one is asked to quit.
        if (compareBuilds(build_, status.build) == std::strong_ordering::less) {
          return "已运行更新版本的输入服务" + pidText(candidate.pid);
        }
        return askToQuit(candidate.pid);
      case Verdict::legacyService:
        return askToQuit(candidate.pid);
      case Verdict::unresponsive:
      case Verdict::notReady:
        pending_ = true;
        return std::nullopt;
    }
    return std::nullopt;
  }

  // Called on every pass while the old process lives, but insert().second is true only the first
  // time, so each process gets one request. The second isTerminated check accepts a process that
  // exited before the request reached it.
  std::optional<std::variant<pid_t, std::string>> askToQuit(pid_t pid) {
    if (askedToQuit_.insert(pid).second && !processes_.terminate(pid) && !processes_.isTerminated(pid)) {
      return "旧输入服务未能正常退出" + pidText(pid);
    }
    pending_ = true;
    return std::nullopt;
  }

  // Must stay declared before target_, whose initializer reads this member after the constructor's
  // parameter has been moved from.
  fs::path bundleURL_;
  fs::path target_;
  std::string bundleID_;
  std::string build_;
  platform::ApplicationProcesses& processes_;
  pid_t ownPid_ = getpid();
  bool launched_ = false;
  std::optional<pid_t> launchedPid_;
  std::set<pid_t> askedToQuit_;
  bool pending_ = false;
};

}  // namespace

// Walks both strings together, taking digit runs as whole numbers and everything else character by
// character. For "1.9" and "1.10", "1" and "." match, then the run "9" is shorter than "10", so
// the result is less.
std::strong_ordering compareBuilds(std::string_view left, std::string_view right) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < left.size() && j < right.size()) {
    if (isDigit(left[i]) && isDigit(right[j])) {
      const auto runEnd = [&](std::string_view text, std::size_t at) {
        while (at < text.size() && isDigit(text[at])) ++at;
        return at;
      };
      // Leading zeros do not change a number.
      while (i + 1 < left.size() && left[i] == '0' && isDigit(left[i + 1])) ++i;
      while (j + 1 < right.size() && right[j] == '0' && isDigit(right[j + 1])) ++j;
      const auto leftEnd = runEnd(left, i);
      const auto rightEnd = runEnd(right, j);
      // Without leading zeros the longer run is the larger number, and runs of equal length order
      // correctly as text. Nothing is converted to an integer, so long runs cannot overflow.
      if (const auto byLength = (leftEnd - i) <=> (rightEnd - j); byLength != 0) return byLength;
      if (const auto byDigits = left.substr(i, leftEnd - i) <=> right.substr(j, rightEnd - j);
          byDigits != 0) {
        return byDigits;
      }
      i = leftEnd;
      j = rightEnd;
      continue;
    }
    if (const auto byCharacter = left[i] <=> right[j]; byCharacter != 0) return byCharacter;
    ++i;
    ++j;
  }
  // One string is used up here, and the one with text left is greater: "1.2" comes before "1.2.0".
  // Equal does not mean identical text, since "007" and "7" both end here with nothing left.
  return (left.size() - i) <=> (right.size() - j);
}

bool startInstalledService(const fs::path& bundleURL, std::ostream& out,
                           platform::ApplicationProcesses& processes) {
  const auto bundle = platform::Bundle::open(bundleURL / "Contents");
  const auto bundleID = bundle ? bundle->identifier() : std::nullopt;
  const auto build = bundle ? bundle->infoString("CFBundleVersion") : std::nullopt;
  if (!bundleID || !build) {
    out << "✗ 无法读取安装目录下的输入法标识或版本\n";
    return false;
  }
  // Held until the function returns, so it covers the whole of run(), including the wait for
  // readiness.
  const auto lock = lockLaunch(*bundleID);
  if (!lock) return false;
  ServiceStart start(bundleURL, *bundleID, *build, processes);
  const auto outcome = start.run();
  if (const auto* failure = std::get_if<std::string>(&outcome)) {
    out << "✗ " << (failure->empty() ? std::string("输入服务未就绪") : *failure) << '\n';
    return false;
  }
  out << "✓ TolvType 输入服务已就绪" << pidText(std::get<pid_t>(outcome)) << '\n'
      << "  服务路径: " << platform::Folders::standardised(bundleURL).string() << '\n';
  return true;
}

bool startInstalledService(const fs::path& bundleURL, std::ostream& out) {
  return startInstalledService(bundleURL, out, platform::ApplicationProcesses::system());
}

bool stopForUpdate(const fs::path& bundleURL, std::ostream& out, platform::ApplicationProcesses& processes) {
  const auto target = platform::Folders::standardised(bundleURL);
  const pid_t ownPid = getpid();
  std::vector<pid_t> running;
  for (const auto& application : processes.running(kInputSourceID)) {
    if (application.pid != ownPid && !processes.isTerminated(application.pid) &&
        platform::Folders::standardised(application.bundleURL) == target) {
      running.push_back(application.pid);
    }
  }
  // All processes are asked before any waiting begins, so they shut down in parallel and share one
  // deadline. A refusal ends the stop at once, though those asked earlier may still quit.
  for (const pid_t pid : running) {
    if (!processes.terminate(pid) && !processes.isTerminated(pid)) {
      out << "✗ 无法正常结束旧 TolvType 服务" << pidText(pid) << '\n';
      return false;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
  // With no matching process the condition is false at once and the stop succeeds without waiting.
  while (std::ranges::any_of(running, [&](pid_t pid) { return !processes.isTerminated(pid); })) {
    if (std::chrono::steady_clock::now() >= deadline) {
      out << "✗ 旧 TolvType 服务尚未退出，停止更新以保留正在保存的数据\n";
      return false;
    }
    pause();
  }
  out << "✓ 旧 TolvType 服务已正常退出\n";
  return true;
}

bool stopForUpdate(const fs::path& bundleURL, std::ostream& out) {
  return stopForUpdate(bundleURL, out, platform::ApplicationProcesses::system());
}

}  // namespace tolv::app::InputSourceInstaller
