#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Base/language.h"
#include "TolvType/Settings/Backup/backup_calls.h"

namespace tolv::core {
class BackendClient;
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

// The weekly cloud backup of the input-method server: every 6 hours (first
// 5 minutes after start) it checks whether automatic backup is on, the user
// is signed in and online, a week has passed since the last automatic backup
// and some language was backed up by hand before; then it uploads those
// languages one after another under the session that was current when the
// run began. A failed language is logged and skipped. The time is recorded
// only when at least one upload succeeded, and only while the run's session
// is still current, so a sign-out or a change of account during a run leaves
// no trace of it. Nothing is ever shown to the user; outcomes go to the log.
//
// Main thread only, apart from the uploads and the recording of the time.
class AutoBackupScheduler : public std::enable_shared_from_this<AutoBackupScheduler> {
 public:
  static constexpr std::chrono::seconds kTickInterval{21600};
  static constexpr std::chrono::seconds kFirstTickDelay{300};
  // A run is due once this many seconds have passed since the last one.
  static constexpr double kMinimumSecondsBetweenRuns = 604800;

  struct Environment {
    // Default: the shared settings.
    std::shared_ptr<core::ImeSettings> settings;
    // Default: the main queue.
    platform::Scheduler* mainQueue = nullptr;
    // Default: the account store's state, read without starting a read.
    std::function<core::AccountSessionState()> sessionState;
    // Default: the program's backup calls.
    BackupCalls backup;
    // Records the time inside the account session's gate; default: the
    // shared service client.
    std::shared_ptr<core::BackendClient> backend;
    // Where the time is recorded; default: the global worker pool.
    std::function<void(std::function<void()>)> background;
    // Seconds since 1970; default: the system clock.
    std::function<double()> now;
  };

  // The server's scheduler over every default; made on first use.
  static const std::shared_ptr<AutoBackupScheduler>& shared();
  static std::shared_ptr<AutoBackupScheduler> make(Environment environment);

  struct Passkey {
   private:
    Passkey() = default;
    friend class AutoBackupScheduler;
  };
  AutoBackupScheduler(Passkey, Environment environment);
  ~AutoBackupScheduler();
  AutoBackupScheduler(const AutoBackupScheduler&) = delete;
  AutoBackupScheduler& operator=(const AutoBackupScheduler&) = delete;

  // Installs the repeating check and the first one; a second call does
  // nothing. There is no stop: the checks last as long as the scheduler.
  void start();
  bool running() const { return running_; }

 private:
  using Languages = std::vector<core::Language>;
  using Identity = core::AccountSessionIdentity;

  void tick();
  void scheduleRepeat();
  void uploadNext(const Languages& languages, std::size_t index, bool anySuccess, const Identity& account);
  void uploaded(const Languages& languages, std::size_t index, bool anySuccess, const Identity& account,
                const core::Result<core::BackupSyncer::UploadResult, core::AiError>& result);
  void recordRun(const Identity& account);
  // The run's session is still the signed-in one.
  bool stillCurrent(const Identity& account) const;

  const std::shared_ptr<core::ImeSettings> settings_;
  platform::Scheduler& mainQueue_;
  const std::function<core::AccountSessionState()> sessionState_;
  const BackupCalls backup_;
  const std::shared_ptr<core::BackendClient> backend_;
  const std::function<void(std::function<void()>)> background_;
  const std::function<double()> now_;

  platform::Scheduler::TaskId timer_ = 0;
  platform::Scheduler::TaskId firstTick_ = 0;
  bool started_ = false;
  bool running_ = false;
};

}  // namespace tolv::app
