#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "TolvCore/Offline/download_progress_meter.h"

namespace tolv::core {

// Fetches one offline model package into the store's downloads folder so that
// nothing already received is lost: the bytes go to "<file>.part" with the
// sidecar "<file>.part.meta" beside it, and a later start, also by another
// downloader object in a later run, asks the server only for the missing tail
// with a range request. Bytes are hashed as they arrive; the finished file is
// checked for size and digest before it is renamed to its own name. It does
// not unpack or install anything.
//
// Transfers run on the downloader's own thread
// "cn.sarvelun.inputmethod.TolvType.offline-download", which needs a Qt
// application in the process. Every operation but invalidate() only queues its
// work there, and events are delivered on that thread, never on the main
// thread. Addresses must be https (plain http only to a loopback host), and
// certificates are always verified. The body is taken as it is sent, never
// decompressed.
class OfflinePackageDownloader {
 public:
  using Progress = DownloadProgress;

  struct DownloadError {
    // The network layer failed, or the answer was not HTTP ("非 HTTP 响应").
    struct Network {
      std::string text;
      bool operator==(const Network&) const = default;
    };
    // A status other than 200, 206, 400, 403 and 410; or 416 for a file not
    // yet complete.
    struct HttpStatus {
      int status = 0;
      bool operator==(const HttpStatus&) const = default;
    };
    struct ShaMismatch {
      std::string expected;
      std::string actual;
      bool operator==(const ShaMismatch&) const = default;
    };
    // The finished file has another size, or the body went on past the
    // expected one (`actual` then counts what had come when it stopped).
    struct SizeMismatch {
      std::int64_t expected = 0;
      std::int64_t actual = 0;  // -1 when the size cannot be read
      bool operator==(const SizeMismatch&) const = default;
    };
    // A file operation failed; one of the kIo texts.
    struct Io {
      std::string text;
      bool operator==(const Io&) const = default;
    };
    // The server answered 400, 403 or 410: the address is no longer valid.
    struct UrlExpired {
      bool operator==(const UrlExpired&) const = default;
    };
    struct Cancelled {
      bool operator==(const Cancelled&) const = default;
    };

    std::variant<Network, HttpStatus, ShaMismatch, SizeMismatch, Io, UrlExpired, Cancelled> value;
    bool operator==(const DownloadError&) const = default;
  };

  static constexpr std::string_view kIoCannotCreateFolder = "无法创建下载目录";
  static constexpr std::string_view kIoCannotOpenFile = "无法写入下载文件";
  static constexpr std::string_view kIoWriteFailed = "写入下载文件失败";
  static constexpr std::string_view kIoCannotFileDownload = "无法归档下载文件";
  static constexpr std::string_view kNotHttp = "非 HTTP 响应";
  static constexpr std::string_view kUnsupportedAddress = "不支持的下载地址";
  static constexpr std::string_view kTimedOut = "请求超时";

  struct Finished {
    std::filesystem::path file;
    bool operator==(const Finished&) const = default;
  };
  struct Failed {
    DownloadError error;
    bool operator==(const Failed&) const = default;
  };
  struct Paused {
    bool operator==(const Paused&) const = default;
  };
  using Event = std::variant<Progress, Finished, Failed, Paused>;
  using EventHandler = std::function<void(const Event& event)>;

  struct Configuration {
    // The longest silence between two pieces of an answer.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(60);
    // The longest whole transfer.
    std::chrono::milliseconds resourceTimeout = std::chrono::hours(24);
    // Cuts the open partial file `fd` to `length` bytes and moves its writing
    // position there; false when either fails (the bytes after `length` may
    // then still be there). Tests make it fail.
    std::function<bool(int fd, std::int64_t length)> cutPartialFile = cutFile;
  };
  static bool cutFile(int fd, std::int64_t length);

  OfflinePackageDownloader();
  explicit OfflinePackageDownloader(Configuration configuration);
  // Invalidates. Must not run on the downloader's own thread (in an event).
  ~OfflinePackageDownloader();
  OfflinePackageDownloader(const OfflinePackageDownloader&) = delete;
  OfflinePackageDownloader& operator=(const OfflinePackageDownloader&) = delete;

  // Starts (or continues from a kept partial file) the download of `fileName`
  // into `downloadsDir`. `sha256` may be of any case. A running transfer is
  // stopped first, without an event.
  void start(std::string url, std::string fileName, std::string sha256, std::int64_t size,
             std::filesystem::path downloadsDir, EventHandler onEvent);
  // Continues the job from its partial file, with a new address; does nothing
  // before the first start.
  void resume(std::string url);
  // Stops a running transfer and reports Paused, keeping its files; without a
  // transfer does nothing.
  void pause();
  // Stops the job, deletes its partial file and sidecar and reports the
  // failure Cancelled.
  void cancel();
  // Cancels the transfer without an event and stops the thread, at once; the
  // downloader cannot be used afterwards.
  void invalidate();

  static std::filesystem::path partURL(const std::filesystem::path& dir, const std::string& fileName);
  static std::filesystem::path metaURL(const std::filesystem::path& dir, const std::string& fileName);
  static std::filesystem::path finalURL(const std::filesystem::path& dir, const std::string& fileName);
  // How many bytes of an existing partial file a new transfer keeps: none
  // unless its sidecar names the same digest (any case) and size, and never
  // more than `size`. The address does not matter.
  static std::int64_t resumableBytes(const std::filesystem::path& dir, const std::string& fileName,
                                     const std::string& sha256, std::int64_t size);

 private:
  class Worker;
  struct Thread;

  std::unique_ptr<Thread> thread_;
  Worker* worker_ = nullptr;  // lives on the thread; deleted by invalidate()
};

}  // namespace tolv::core
