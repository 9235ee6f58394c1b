#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolv::core {

class CrashUploadClient;
class ImeSettings;

// The program's own record of its starts and fatal failures, in the folder
// "logs" of the application-support folder:
// - "crash.log" (one older generation "crash.log.1"): one line per start,
//   uncaught exception and engine-interface failure, "[yyyy-MM-dd HH:mm:ss]
//   [kind] message" in local time;
// - the crash queue "crash_queue": one JSON report per file, uploaded in
//   batches of at most 20 and deleted once the service accepts a batch.
// Nothing here fails towards its caller: file and upload failures are
// swallowed, and reports wait for the next upload. Callers never pass typed
// text, tokens or phone numbers.
class CrashLog : public std::enable_shared_from_this<CrashLog> {
 public:
  static constexpr std::uintmax_t maxBytes = 262'144;
  static constexpr std::size_t maxReportsPerUpload = 20;
  // Runtime issues are dropped while this many reports wait.
  static constexpr std::size_t maxPendingIssues = 128;
  static constexpr std::size_t maxSummaryCharacters = 500;
  static constexpr std::size_t maxDetailCharacters = 65'536;
  static constexpr std::size_t maxStackLinesInLog = 24;
  static constexpr std::string_view uploadPath = "/api/v1/client/crash";

  using FlushCompletion = std::function<void(std::size_t accepted)>;

  // The process's crash log over `directory()`; made once.
  static std::shared_ptr<CrashLog> shared();
  // "logs" in the application-support folder.
  static std::filesystem::path directory();
  // Keeps `root` (or `directory()`) and creates it with its parents.
  static std::shared_ptr<CrashLog> make(std::optional<std::filesystem::path> root = std::nullopt);

  CrashLog(const CrashLog&) = delete;
  CrashLog& operator=(const CrashLog&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path currentURL() const { return root_ / "crash.log"; }
  std::filesystem::path previousURL() const { return root_ / "crash.log.1"; }
  std::filesystem::path queueURL() const { return root_ / "crash_queue"; }

  // The version given to `install`; empty before.
  static std::string installedVersion();

  // Appends one line to "crash.log", first moving a log of `maxBytes` or more
  // to "crash.log.1".
  void append(std::string_view kind, std::string_view message);
  // "crash.log.1" followed by "crash.log"; a missing file reads as empty.
  std::string readAll() const;
  // Removes both log files; the crash queue stays.
  void clear();
  std::uintmax_t byteCount() const;

  // Once per process at start-up: the runtime issues become reports, the
  // watchdog starts and flushes through `client`, a start line is appended
  // (with `engineVersion`, "unknown" when empty), uncaught exceptions are
  // recorded and fatal signals leave a report.
  void install(std::string_view version, std::string_view engineVersion, std::shared_ptr<CrashUploadClient> client,
               std::shared_ptr<ImeSettings> settings);

  // Reports waiting in the queue: entries whose extension is "json".
  std::size_t pendingCount() const;
  // Writes one report of `kind` (summary and detail shortened to their first
  // 500 and 65,536 characters) atomically as "<kind>-<UUID>.json".
  void enqueue(std::string_view kind, std::string_view summary, std::string_view detail);
  // Records an uncaught exception: a "崩溃" line with the first 24 stack lines
  // and a "crash" report with all of them (the reason only goes to the line).
  void recordException(std::string_view name, std::string_view reason, const std::vector<std::string>& stack);

  // Uploads the 20 pending reports with the lowest file names, deleting
  // unreadable ones; the sent files are deleted only when the service accepts
  // all of them. `completion` gets the number accepted (0 on any failure,
  // with `offline_mode` on, or with nothing to send), exactly once.
  void flushToServer(CrashUploadClient& client, const ImeSettings& settings, FlushCompletion completion);

  // The nine envelope keys of a report of `kind`, made now.
  static nlohmann::json envelope(std::string_view kind, std::string_view version);
  // The envelope as JSON text, left open inside the value of "summary".
  static std::string jsonHeader(std::string_view kind, std::string_view version);

 private:
  explicit CrashLog(std::filesystem::path root);
  void rotateIfNeededLocked();

  const std::filesystem::path root_;
  std::mutex lock_;  // guards "crash.log" and "crash.log.1"
};

}  // namespace tolv::core
