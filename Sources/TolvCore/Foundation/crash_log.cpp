/*
 * Keeps a rotating text log and connects the process's failure paths to it. install stores the
 * version, routes runtime issues into the report queue, then sets the terminate handler and the
 * signal writer. An uncaught exception goes from the handler to recordException, which writes both
 * a log line and a queued report. One mutex per log guards writing, rotation and clearing, while
 * process-wide state sits behind its own mutexes in function-local statics.
 */
#include "TolvCore/Foundation/crash_log.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <iterator>
#include <typeinfo>
#include <utility>

#include <QString>

#include "Platform/Files/file_writing.h"
#include "Platform/Files/folders.h"
#include "TolvCore/Foundation/crash_signal_writer.h"
#include "TolvCore/Foundation/runtime_issues.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;

std::mutex& versionMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& versionStorage() {
  static std::string version;
  return version;
}

// The crash log that records uncaught exceptions; the last one installed.
std::mutex& exceptionLogMutex() {
  static std::mutex mutex;
  return mutex;
}
// Held weakly, so registering a log for exceptions does not keep it alive; the handler skips
// recording once the log is gone.
std::weak_ptr<CrashLog>& exceptionLog() {
  static std::weak_ptr<CrashLog> log;
  return log;
}

std::string localTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The file's text with ill-formed bytes as U+FFFD; empty when unreadable.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

// On failure file_size returns the largest uintmax_t value, which would spoil the sum in
// byteCount, so errors count as 0.
std::uintmax_t sizeOrZero(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0 : size;
}

// Turns "St13runtime_error" into "std::runtime_error", for example, and falls back to the raw name
// when demangling fails. The readable text is malloc'ed by the ABI call, hence free; freeing null
// does nothing.
std::string demangled(const char* name) {
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = status == 0 && readable != nullptr ? readable : name;
  std::free(readable);
  return result;
}

std::vector<std::string> callStack() {
  void* frames[128];
  const int count = backtrace(frames, 128);
  char** symbols = backtrace_symbols(frames, count);
  std::vector<std::string> lines;
  for (int i = 0; symbols != nullptr && i < count; ++i) lines.emplace_back(symbols[i]);
  // backtrace_symbols returns the pointers and their texts in a single block, so one free releases
  // them all.
  std::free(symbols);
  return lines;
}

[[noreturn]] void recordUncaughtException() {
  // Set by the first exception recorded; a handler entered again, for instance because recording
  // itself threw, goes straight to abort.
  static std::atomic_flag entered = ATOMIC_FLAG_INIT;
  std::shared_ptr<CrashLog> log;
  {
    std::lock_guard guard(exceptionLogMutex());
    log = exceptionLog().lock();
  }
  // Null when terminate was called with no exception in flight. The check must precede
  // rethrow_exception below, which needs a non-null exception pointer; testing the flag last
  // leaves it unset in that case.
  const auto* type = abi::__cxa_current_exception_type();
  if (log != nullptr && type != nullptr && !entered.test_and_set()) {
    std::string reason;
    try {
      std::rethrow_exception(std::current_exception());
    } catch (const std::exception& exception) {
      reason = exception.what();
    } catch (...) {
    }
    log->recordException(demangled(type->name()), reason, callStack());
  }
  // Ends by SIGABRT, which the signal writer reports too.
  std::abort();
}

}  // namespace

std::shared_ptr<CrashLog> CrashLog::shared() {
  static const auto log = make();
  return log;
}

fs::path CrashLog::directory() { return platform::Folders::applicationSupport() / "logs"; }

std::shared_ptr<CrashLog> CrashLog::make(std::optional<fs::path> root) {
  // The constructor is private, out of reach of make_shared. Ownership by a shared_ptr is
  // required, since install relies on weak_from_this.
  return std::shared_ptr<CrashLog>(new CrashLog(root.value_or(directory())));
}

CrashLog::CrashLog(fs::path root) : root_(std::move(root)) {
  std::error_code ignored;
  fs::create_directories(root_, ignored);
}

std::string CrashLog::installedVersion() {
  std::lock_guard guard(versionMutex());
  return versionStorage();
}

void CrashLog::append(std::string_view kind, std::string_view message) {
  const auto line = "[" + localTimestamp() + "] [" + std::string(kind) + "] " + std::string(message) + "\n";
  std::lock_guard guard(lock_);
  // Rotation comes before open: a descriptor opened earlier would follow the renamed file and
  // write into the old generation.
  rotateIfNeededLocked();
  const int fd = ::open(currentURL().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)platform::writeAll(fd, line);
  ::close(fd);
}

void CrashLog::rotateIfNeededLocked() {
  std::error_code error;
  const auto size = fs::file_size(currentURL(), error);
  // A missing log yields an error and needs no rotation. The size is checked before the new line
  // is added, so a log of 262,143 bytes still takes one more line of any length, and the following
  // append moves it.
  if (error || size < maxBytes) return;
  fs::remove(previousURL(), error);
  fs::rename(currentURL(), previousURL(), error);
}

std::string CrashLog::readAll() const { return readText(previousURL()) + readText(currentURL()); }

void CrashLog::clear() {
  std::lock_guard guard(lock_);
  std::error_code ignored;
  fs::remove(currentURL(), ignored);
  fs::remove(previousURL(), ignored);
}

std::uintmax_t CrashLog::byteCount() const { return sizeOrZero(currentURL()) + sizeOrZero(previousURL()); }

void CrashLog::install(std::string_view version, std::string_view engineVersion,
                       std::shared_ptr<CrashUploadClient> client, std::shared_ptr<ImeSettings> settings) {
  {
    // Stored before the issue handlers are set up, because enqueue reads it for the envelope of
    // each report.
    std::lock_guard guard(versionMutex());
    versionStorage() = std::string(version);
  }
  // The callbacks below hold the log weakly and do nothing once it is gone; the client and
  // settings are held strongly by the monitor callback.
  const std::weak_ptr<CrashLog> weak = weak_from_this();
  auto& issues = *RuntimeIssues::shared();
  issues.configure([weak](const std::string& kind, const std::string& summary, const std::string& detail) {
    const auto log = weak.lock();
    if (log != nullptr && log->pendingCount() < maxPendingIssues) log->enqueue(kind, summary, detail);
  });
  issues.monitor(true, [weak, client = std::move(client), settings = std::move(settings)] {
    const auto log = weak.lock();
    if (log != nullptr && log->pendingCount() > 0) log->flushToServer(*client, *settings, [](std::size_t) {});
  });

  append("启动", "TolvType " + std::string(version) + " / 引擎 " +
                     (engineVersion.empty() ? std::string("unknown") : std::string(engineVersion)));

  {
    // Registered before the terminate handler is set, so that the handler finds this log from its
    // first moment.
    std::lock_guard guard(exceptionLogMutex());
    exceptionLog() = weak;
  }
  std::set_terminate(recordUncaughtException);

  std::error_code ignored;
  fs::create_directories(queueURL(), ignored);
  // Built now, while allocating and formatting JSON are still allowed, as neither is safe inside a
  // signal handler. Its "occurredAt" is therefore the time of installation, which flushToServer
  // replaces with the file's modification time.
  const auto prefix = jsonHeader("signal", version);
  (void)tolv_crash_signal_install(queueURL().c_str(), prefix.c_str());
}

void CrashLog::recordException(std::string_view name, std::string_view reason,
                               const std::vector<std::string>& stack) {
  std::string message = std::string(name) + ": " + std::string(reason) + "\n  ";
  std::string all;
  // A stack of a and b gives "name: reason", then each frame on its own indented line, and "a\nb"
  // for the report. With 30 frames the log line stops after 24, while the report text receives all
  // 30 before enqueue applies its own limit.
  for (std::size_t i = 0; i < stack.size(); ++i) {
    if (i < maxStackLinesInLog) message += (i > 0 ? "\n  " : "") + stack[i];
    all += (i > 0 ? "\n" : "") + stack[i];
  }
  append("崩溃", message);
  enqueue("crash", name, all);
}

}  // namespace tolv::core
