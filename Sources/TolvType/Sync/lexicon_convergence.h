#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Base/language.h"
#include "TolvType/Sync/lexicon_sync.h"

namespace tolv::core {
class BackendClient;
class ImeSettings;
struct ServiceRawResponse;
}  // namespace tolv::core

namespace tolv::app {

// Makes the learned words of one account converge across its devices, per
// language except Latin: it downloads the service's copy when it is newer
// than what this device last merged, merges it into the local user model,
// and uploads the merged model under the revision it saw. A conflicting
// upload from another device (HTTP 409) restarts the convergence after 1, 2
// and 4 s, then waits for the next trigger: 50 learned items, a notice from
// another device, or the 60 s check of languages with pending learning whose
// last convergence is 15 minutes old.
//
// Nothing learned is lost on the way: the local model is only ever merged
// into, never replaced, an upload that fails or is refused leaves the next
// convergence to upload again, and nothing is uploaded over a newer cloud
// copy that could not be verified and merged. The cloud revision last merged or
// uploaded (the watermark) lives in the user defaults under
// "sync.lexicon.rev.<code>", so a restart does not merge the same copy again.
// Main queue only; replies are examined on the client's queue and hop there.
class LexiconConvergence final : public LexiconSync, public std::enable_shared_from_this<LexiconConvergence> {
 public:
  // What merging did: none when no engine could be had or the import was
  // refused; otherwise the exported model, none when the export failed.
  using MergeOutcome = std::optional<std::optional<std::string>>;
  // Merges `snapshot` (when given) into the language's user model and
  // exports the model. Main thread; may wait for the engine.
  using ModelMerge = std::function<MergeOutcome(core::Language, const std::optional<std::string>& snapshot)>;
  // Seconds since 1970.
  using WallClock = std::function<double()>;

  static constexpr std::chrono::seconds kTimerInterval{60};

  struct Environment {
    // Default: the shared settings; their defaults hold the watermarks.
    std::shared_ptr<core::ImeSettings> settings;
    // Default: the shared client.
    std::shared_ptr<core::BackendClient> backend;
    // Default: the main queue.
    platform::Scheduler* mainQueue = nullptr;
    // Default: the system clock.
    WallClock now;
    // Default: the engines of the shared registry.
    ModelMerge merge;
  };

  static std::shared_ptr<LexiconConvergence> make(Environment environment);

  struct Passkey {
   private:
    Passkey() = default;
    friend class LexiconConvergence;
  };
  LexiconConvergence(Passkey, Environment environment);
  ~LexiconConvergence() override;
  LexiconConvergence(const LexiconConvergence&) = delete;
  LexiconConvergence& operator=(const LexiconConvergence&) = delete;

  void attach(std::weak_ptr<SyncCenter> center) override;
  void activate(const core::AccountSessionIdentity& account) override;
  void converge(std::string_view langCode) override { convergeLexicon(langCode, 0); }
  void learned(std::string_view langCode, std::int64_t count) override;
  void deactivate() override;

  // `attempt` is 0 for a fresh convergence, 1 to 3 for retries after a 409.
  void convergeLexicon(std::string_view langCode, int attempt);

  // What a download brought: the cloud revision (0 without a copy) and the
  // snapshot to merge, only when the copy is newer than `watermark`, its
  // digest matches (or is sent empty), it decompresses and is UTF-8. A newer
  // copy that fails any of these is `damaged`: uploading the local model over
  // it would drop the other devices' words, so that convergence ends there.
  struct CloudCopy {
    std::int64_t rev = 0;
    std::optional<std::string> snapshot;
    bool damaged = false;
  };
  static CloudCopy readCloudCopy(const core::ServiceRawResponse& reply, std::int64_t watermark);

  // The cloud revision this device last merged or uploaded; 0 when never.
  std::int64_t lexiconWatermark(std::string_view langCode) const;
  // The model format of a user-model snapshot: its integer "v" when that is
  // 1 or 2 and its "lang" is `langCode`; none otherwise.
  static std::optional<int> lexiconModelFormat(std::string_view snapshot, std::string_view langCode);

 private:
  using Identity = core::AccountSessionIdentity;

  // Sync runs, offers the learned lexicon and the user's switch is on.
  bool lexiconOn() const;
  // `account` is still signed in and still owns the running convergence.
  bool stillRunning(const std::string& code, const Identity& account) const;
  void setLexiconWatermark(const std::string& code, std::int64_t rev);
  void startLexiconTimer();
  void tick();
  void finishConverge(const std::string& code, core::Language language, std::int64_t cloudRev,
                      std::optional<std::string> mergeJSON, int attempt, const Identity& account);
  void pushConvergedLexicon(const std::string& code, const std::string& snapshot, std::int64_t cloudRev,
                            int attempt, const Identity& account);

  const std::shared_ptr<core::ImeSettings> settings_;
  const std::shared_ptr<core::BackendClient> backend_;
  platform::Scheduler& mainQueue_;
  const WallClock now_;
  const ModelMerge merge_;
  std::weak_ptr<SyncCenter> center_;

  // Main queue only, from here on. Counts and times survive a
  // deactivation; running convergences and the timer do not.
  std::map<std::string, std::int64_t, std::less<>> learnCounts_;
  std::map<std::string, double, std::less<>> lastConvergeAt_;
  std::map<std::string, double, std::less<>> lastPutAt_;
  std::map<std::string, Identity, std::less<>> convergeRunning_;
  platform::Scheduler::TaskId lexiconTimer_ = 0;
};

}  // namespace tolv::app
