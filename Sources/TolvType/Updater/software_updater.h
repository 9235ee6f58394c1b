#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tolv::app {

// The software updater the program drives: it fetches the appcast feed,
// offers a newer build through a user driver, downloads and verifies it.
// This build never installs downloaded code: a verified update stops before
// its installation.

// Why a check runs.
enum class UpdateCheck { userInitiated, background, informationOnly };

// One build the feed offers.
struct AppcastItem {
  std::string displayVersion;  // shown to the user, "1.4.0"
  std::string version;         // the build number it is compared by
  std::string description;     // release notes, HTML
  std::string url;             // the archive
  std::uint64_t length = 0;    // its size in bytes, 0 when not given
  std::string sha256;          // its digest, lower-case hex
  std::string signature;       // Ed25519 signature of the archive, Base64
  bool operator==(const AppcastItem&) const = default;
};

// How far an offered update has come.
enum class UpdateStage { notDownloaded, downloaded, installing };
// The user's answer to an offer.
enum class UpdateChoice { skip, install, dismiss };
struct UpdatePermissionResponse {
  bool automaticUpdateChecks = false;
  bool sendSystemProfile = false;
};

// The questions the updater asks its owner. Main thread.
class UpdaterDelegate {
 public:
  virtual ~UpdaterDelegate() = default;
  // False refuses the check; the cycle then ends as cancelled.
  virtual bool mayPerform(UpdateCheck check) = 0;
  virtual std::string feedURLString() = 0;
  virtual void didFinishUpdateCycle(UpdateCheck check, const std::optional<std::string>& error) = 0;
  virtual void willRelaunchApplication() = 0;
};

// What the user sees of an update. Every call comes on the main thread; each
// reply, cancellation and acknowledgement may be called at most once.
class UpdaterUserDriver {
 public:
  using Action = std::function<void()>;
  virtual ~UpdaterUserDriver() = default;
  virtual void showPermissionRequest(std::function<void(UpdatePermissionResponse)> reply) = 0;
  virtual void showUserInitiatedUpdateCheck(Action cancellation) = 0;
  virtual void showUpdateFound(const AppcastItem& item, UpdateStage stage,
                               std::function<void(UpdateChoice)> reply) = 0;
  virtual void showUpdateNotFound(const std::string& error, Action acknowledgement) = 0;
  virtual void showUpdaterError(const std::string& error, Action acknowledgement) = 0;
  virtual void showDownloadInitiated(Action cancellation) = 0;
  virtual void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) = 0;
  virtual void showDownloadDidReceiveData(std::uint64_t length) = 0;
  virtual void showDownloadDidStartExtractingUpdate() = 0;
  virtual void showExtractionReceivedProgress(double progress) = 0;
  virtual void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) = 0;
  virtual void showInstallingUpdate(bool applicationTerminated, Action retryTerminatingApplication) = 0;
  virtual void showUpdateInstalledAndRelaunched(bool relaunched, Action acknowledgement) = 0;
  virtual void showUpdateInFocus() = 0;
  virtual void dismissUpdateInstallation() = 0;
};

// The updater itself.
class SoftwareUpdater {
 public:
  virtual ~SoftwareUpdater() = default;
  // None on success, else why it could not start.
  virtual std::optional<std::string> startUpdater() = 0;
  // A check the user asked for; its progress goes to the user driver.
  virtual void checkForUpdates() = 0;
  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
};

}  // namespace tolv::app
