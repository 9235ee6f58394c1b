/*
 * Runs the automatic backup as a chain of steps on the main queue: a timed `tick` decides whether
 * a run is due, `uploadNext` starts one upload, and `uploaded` takes its result and moves to the
 * next index. The account read in `tick` travels through the whole chain and is compared with the
 * current session at each step. `running_` is set when a run starts and cleared on every way out
 * of it, so runs never overlap. The time is written on the background worker, as the last step.
 */
#include "TolvType/Settings/Backup/auto_backup_scheduler.h"

#include <string>
#include <utility>

#include <QThreadPool>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::app {
namespace {

using core::Log;
using Key = core::SettingsKey;

// Joins the codes for the log line, with a slash only between two of them: one language gives its
// bare code, none gives an empty string.
std::string joinedCodes(const std::vector<core::Language>& languages) {
  std::string joined;
  for (const auto language : languages) {
    if (!joined.empty()) joined += '/';
    joined += core::languageCode(language);
  }
  return joined;
}

}  // namespace

const std::shared_ptr<AutoBackupScheduler>& AutoBackupScheduler::shared() {
  static const auto scheduler = make({});
  return scheduler;
}

// Creation goes through a shared pointer because the timers and completions use `weak_from_this`,
// which yields a usable pointer only for an object owned that way.
std::shared_ptr<AutoBackupScheduler> AutoBackupScheduler::make(Environment environment) {
  return std::make_shared<AutoBackupScheduler>(Passkey{}, std::move(environment));
}

// Each member left empty falls back to its default. `backup` is judged by `upload` alone, the only
// call the scheduler makes.
AutoBackupScheduler::AutoBackupScheduler(Passkey, Environment environment)
    : settings_(environment.settings ? std::move(environment.settings) : core::ImeSettings::shared()),
      mainQueue_(environment.mainQueue != nullptr ? *environment.mainQueue : platform::QtScheduler::main()),
      sessionState_(environment.sessionState ? std::move(environment.sessionState)
                                             : [] { return core::AccountTokenStore::snapshot(); }),
      backup_(environment.backup.upload ? std::move(environment.backup) : BackupCalls::standard()),
      backend_(environment.backend ? std::move(environment.backend) : core::BackendClient::shared()),
      background_(
          environment.background
              ? std::move(environment.background)
              : [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); }),
      now_(environment.now ? std::move(environment.now) : [] { return core::currentEpochSeconds(); }) {}

AutoBackupScheduler::~AutoBackupScheduler() {
  mainQueue_.cancel(timer_);
  mainQueue_.cancel(firstTick_);
}

void AutoBackupScheduler::start() {
  if (started_) return;
  started_ = true;
  scheduleRepeat();
  // The first check is a separate task beside the repeating one: checks come about 300 seconds
  // after start, then at 21600, 43200 and so on.
  firstTick_ = mainQueue_.postAfter(kFirstTickDelay, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->tick();
  });
}

void AutoBackupScheduler::scheduleRepeat() {
  timer_ = mainQueue_.postAfter(kTickInterval, [weak = weak_from_this()] {
    const auto self = weak.lock();
    if (!self) return;
    // Each task fires once, so the next one is posted here, before the check, and the rhythm does
    // not depend on which way `tick` returns.
    self->scheduleRepeat();
    self->tick();
  });
}

void AutoBackupScheduler::tick() {
  const auto& s = *settings_;
  if (!s.get(Key::autoBackup) || s.get(Key::offlineMode)) return;
  const auto state = sessionState_();
  if (state.identity() == nullptr) return;
  const Identity account = *state.identity();
  // The recorded time is that of the end of a run, so runs drift a little. With a tick at 0 and
  // the time recorded at 40, the tick at 604800 sees 604760 and leaves; the one at 626400 starts
  // the run. After a run without any success the time stays as it was, and the next tick tries
  // again.
  if (now_() - s.get(Key::lastAutoBackupAt) < kMinimumSecondsBetweenRuns) return;
  const auto languages = s.backedUpLanguages();
  if (languages.empty()) return;
  // A run with slow uploads can still be going when the next check comes; that check then does
  // nothing.
  if (running_) return;
  running_ = true;
  Log::info(Log::Category::net, "每周自动备份开始:" + joinedCodes(languages));
  uploadNext(languages, 0, false, account);
}

bool AutoBackupScheduler::stillCurrent(const Identity& account) const {
  const auto state = sessionState_();
  return state.identity() != nullptr && *state.identity() == account;
}

// Recursion over the queue instead of a loop. With two languages, index 0 failing and index 1
// succeeding, the call with index 2 finds none left and records the run, as `anySuccess` is true
// by then. The session and offline mode are checked first even in that last call, so a change
// during the final upload also leaves the time unrecorded.
void AutoBackupScheduler::uploadNext(const Languages& languages, std::size_t index, bool anySuccess,
                                     const Identity& account) {
  if (!stillCurrent(account) || settings_->get(Key::offlineMode)) {
    running_ = false;
    return;
  }
  if (index < languages.size()) {
    // The completion may come at once, inside the call: it always goes back
    // through the queue, so the run never nests in itself.
    backup_.upload(languages[index], account,
                   [weak = weak_from_this(), queue = &mainQueue_, languages, index, anySuccess,
                    account](core::Result<core::BackupSyncer::UploadResult, core::AiError> result) {
                     queue->post([weak, languages, index, anySuccess, account, result = std::move(result)] {
                       if (const auto self = weak.lock())
                         self->uploaded(languages, index, anySuccess, account, result);
                     });
                   });
    return;
  }
  running_ = false;
  if (anySuccess) recordRun(account);
}

void AutoBackupScheduler::uploaded(
    const Languages& languages, std::size_t index, bool anySuccess, const Identity& account,
    const core::Result<core::BackupSyncer::UploadResult, core::AiError>& result) {
  // Checked before anything is logged, so a result that arrives after a change of account is
  // dropped without a line.
  if (!stillCurrent(account)) {
    running_ = false;
    return;
  }
  if (result) {
    Log::info(Log::Category::net, "自动备份 " + std::string(core::languageCode(result->language)) + ":" +
                                      std::to_string(result->bytes) + " 字节");
    anySuccess = true;
  } else {
    Log::warn(Log::Category::net, "自动备份 " + std::string(core::languageCode(languages[index])) +
                                      " 失败:" + result.error().message);
  }
  uploadNext(languages, index + 1, anySuccess, account);
}

void AutoBackupScheduler::recordRun(const Identity& account) {
  // Captures shared owners and copies rather than `this`, so the recording can finish after the
  // scheduler has been destroyed.
  background_([backend = backend_, settings = settings_, now = now_, account] {
    const auto recorded =
        backend->withCurrentAuthorization(account, [&]() -> core::Result<void, core::AiError> {
          settings->set(Key::lastAutoBackupAt, now());
          return {};
        });
    // Logged only if the session gate let the write through.
    if (recorded) Log::info(Log::Category::net, "每周自动备份完成");
  });
}

}  // namespace tolv::app
