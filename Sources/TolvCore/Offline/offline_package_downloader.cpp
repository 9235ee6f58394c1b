/*
 * Downloads one package at a time on a thread of its own, continuing from a kept partial file
 * where it can. start, resume, pause and cancel only post a call to a worker living on that
 * thread, so they return before the work is done, and events reach the handler on the worker's
 * thread. The worker hashes the kept bytes again, requests the rest, and gives each piece to both
 * the file and the digest. Size and digest must match before the file gets its final name. task_
 * marks the current transfer, and signals from any other reply are ignored.
 */
#include "TolvCore/Offline/offline_package_downloader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include "Platform/Files/file_descriptor.h"
#include "Platform/Files/file_writing.h"
#include "TolvCore/Base/ascii_case.h"
#include "TolvCore/Foundation/service_request.h"
#include "TolvCore/Foundation/sha256_hasher.h"
#include "TolvCore/Offline/download_sidecar.h"
#include "TolvCore/Offline/path_component.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using Clock = DownloadProgressMeter::Clock;
using Error = OfflinePackageDownloader::DownloadError;
using platform::FileDescriptor;

constexpr std::size_t kRehashChunkBytes = 1 << 20;
// A sidecar is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t kMaxSidecarBytes = 64 * 1024;

// Gives -1 for a file that cannot be examined: resumableBytes takes that as nothing kept, and in
// finishAndVerify it matches no real package size.
std::int64_t fileSize(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

void removeIgnoringFailure(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

std::optional<std::string> readSmallFile(const fs::path& file) {
  std::error_code code;
  const auto size = fs::file_size(file, code);
  // The size is checked before opening, so a huge file in the sidecar's place is never loaded into
  // memory.
  if (code || size > kMaxSidecarBytes) return std::nullopt;
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

// The job and its transfer. Lives on the download thread; every member runs
// there, so nothing is locked.
class OfflinePackageDownloader::Worker : public QObject {
 public:
  // The idle timer is restarted by the answer's headers and by each piece of the body, while the
  // transfer timer runs from the request to the end without a restart. Both end in timeOut.
  explicit Worker(const Configuration& configuration) : cutPartialFile_(configuration.cutPartialFile) {
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(configuration.requestTimeout);
    transferTimer_.setSingleShot(true);
    transferTimer_.setInterval(configuration.resourceTimeout);
    connect(&idleTimer_, &QTimer::timeout, this, [this] { timeOut(); });
    connect(&transferTimer_, &QTimer::timeout, this, [this] { timeOut(); });
  }

  void start(std::string url, std::string fileName, std::string sha256, std::int64_t size,
             fs::path downloadsDir, EventHandler onEvent) {
    // Drops a running transfer before the fields change, so the earlier handler gets no event for
    // it.
    refuse();
    url_ = std::move(url);
    fileName_ = std::move(fileName);
    expectedSHA_ = asciiLowercased(sha256);
    expectedSize_ = size;
    downloadsDir_ = std::move(downloadsDir);
    onEvent_ = std::move(onEvent);
    // cancel without a running transfer leaves its flag set. If it stayed set, a later pause would
    // be taken for a cancel and delete the partial file.
    cancelling_ = false;
    pausing_ = false;
    begin();
  }

  void resume(std::string url) {
    // Only start sets the folder, so without it there is no job to continue. Name, digest, size
    // and handler stay those of the last start; just the address is new.
    if (!downloadsDir_) return;
    refuse();
    url_ = std::move(url);
    cancelling_ = false;
    pausing_ = false;
    begin();
  }

  // Aborting makes the reply finish, and onCompletion then reports Paused. The partial file and
  // its sidecar stay for resume. Without a running transfer there is no event.
  void pause() {
    if (task_ == nullptr) return;
    pausing_ = true;
    task_->abort();
  }

  // With a running transfer, onCompletion does the cleanup and the report once the abort has
  // finished the reply. Otherwise, for instance after a pause, the files are removed and Cancelled
  // is reported right here.
  void cancel() {
    cancelling_ = true;
    if (task_ != nullptr) {
      task_->abort();
      return;
    }
    discardPart();
    if (downloadsDir_) report(Failed{Error{Error::Cancelled{}}});
  }

  // Ends the transfer without an event and lets go of the network objects.
  void shutdown() {
    // Has to run on the download thread, where the network manager was created and must be
    // destroyed.
    refuse();
    onEvent_ = nullptr;
    delete manager_;
    manager_ = nullptr;
  }

 private:
  // Dereferences downloadsDir_ unchecked, so callers make sure first that a job has been started.
  fs::path part() const { return partURL(*downloadsDir_, fileName_); }
  fs::path meta() const { return metaURL(*downloadsDir_, fileName_); }

  void report(const Event& event) {
    if (onEvent_) onEvent_(event);
  }

  void fail(Error::Io io) { report(Failed{Error{std::move(io)}}); }

  // Starts or continues the transfer from what the partial file holds.
  void begin() {
    if (!url_ || !downloadsDir_) return;
    // The name comes from the service: it must stay one entry of the folder.
    if (!isPathComponent(fileName_)) {
      fail({std::string(kIoCannotOpenFile)});
      return;
    }
    const auto address = acceptedServiceAddress(*url_);
    if (!address) {
      report(Failed{Error{Error::Network{std::string(kUnsupportedAddress)}}});
      return;
    }
    std::error_code code;
    fs::create_directories(*downloadsDir_, code);
    if (code) {
      fail({std::string(kIoCannotCreateFolder)});
      return;
    }
    // The digest must cover exactly the bytes in the partial file, so each begin rebuilds it from
    // nothing.
    hasher_.reset();
    received_ = 0;
    // With 400 of 1000 bytes kept and a matching sidecar this gives 400: those bytes are hashed
    // again, the file is cut to 400 and the request asks for "bytes=400-". A result of 0 means a
    // fresh download.
    rangeStart_ = resumableBytes(*downloadsDir_, fileName_, expectedSHA_, expectedSize_);
    if (rangeStart_ < 1) {
      removeIgnoringFailure(part());
    } else if (!rehashPrefix(part(), rangeStart_)) {
      // The failed read may already have fed some bytes to the digest, so it is reset along with
      // the offset.
      rangeStart_ = 0;
      hasher_.reset();
      removeIgnoringFailure(part());
    }
    // A file with all its bytes, 1000 of 1000, goes straight to verification without a request.
    // The first test keeps an expected size of 0 from counting as complete, since rangeStart_
    // would equal it.
    const bool complete = expectedSize_ >= 1 && rangeStart_ == expectedSize_;
    // Opened without truncation, because the kept bytes must survive. O_NOFOLLOW makes the call
    // fail when the name is a symbolic link, so nothing is written through one.
    FileDescriptor handle(::open(part().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!complete) {
      // The transfer goes on without a sidecar; a later start then simply
      // fetches from the beginning.
      platform::writeFileAtomically(meta(), DownloadSidecar{*url_, expectedSHA_, expectedSize_}.encode());
    }
    if (!handle) {
      fail({std::string(kIoCannotOpenFile)});
      return;
    }
    // The kept bytes end where the hashed ones do (also in a file that
    // could not be removed): a stale tail would end up inside the file.
    if (!cutPartialFile_(handle.get(), rangeStart_)) {
      fail({std::string(kIoWriteFailed)});
      return;
    }
    handle_ = std::move(handle);
    if (complete) {
      finishAndVerify();
      return;
    }
    received_ = rangeStart_;
    meter_.restart(Clock::now(), received_);

    QNetworkRequest request(*address);
    // The bytes must be the file's own, so that ranges and the digest refer to them.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    if (rangeStart_ > 0) {
      request.setRawHeader(QByteArrayLiteral("Range"), "bytes=" + QByteArray::number(rangeStart_) + "-");
    }
    // Created on first use because the constructor runs on the caller's thread, and the manager
    // must belong to the download thread.
    if (manager_ == nullptr) manager_ = new QNetworkAccessManager(this);
    task_ = manager_->get(request);
    // Left over from an earlier transfer, the flag would make a later pause look like a timeout.
    timedOut_ = false;
    // Each handler holds the reply it was connected for, so a signal from a replaced transfer
    // fails the comparison with task_.
    connect(task_, &QNetworkReply::metaDataChanged, this, [this, reply = task_] { onResponse(reply); });
    connect(task_, &QNetworkReply::readyRead, this, [this, reply = task_] { onData(reply); });
    connect(task_, &QNetworkReply::finished, this, [this, reply = task_] { onCompletion(reply); });
    idleTimer_.start();
    transferTimer_.start();
    emitProgress(true);
  }

  // Feeds the first `length` bytes of the kept file to the digest; false
  // when they cannot all be read.
  bool rehashPrefix(const fs::path& file, std::int64_t length) {
    FileDescriptor handle(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!handle) return false;
    std::vector<char> buffer(kRehashChunkBytes);
    std::int64_t done = 0;
    while (done < length) {
      // Shortens the last read so that bytes past the length never reach the digest: a length of
      // 1500000 is read as at most 1048576 bytes and then at most 451424.
      const auto want = static_cast<std::size_t>(std::min<std::int64_t>(length - done, kRehashChunkBytes));
      const auto got = ::read(handle.get(), buffer.data(), want);
      // A signal interrupted the read before it gave any data, so it is simply tried again.
      if (got < 0 && errno == EINTR) continue;
      // The end of the file before the wanted length counts as a failure too, as the digest would
      // cover fewer bytes than the offset claims.
      if (got <= 0) return false;
      hasher_.update({buffer.data(), static_cast<std::size_t>(got)});
      done += got;
    }
    return true;
  }

  // The answer's status, before any of its body.
  void onResponse(QNetworkReply* reply) {
    if (reply != task_) return;
    const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
      refuse();
      report(Failed{Error{Error::Network{std::string(kNotHttp)}}});
      return;
    }
    const int code = status.toInt();
    // A redirect is followed by the network layer; its own answer comes next.
    if (code >= 300 && code < 400 && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
      return;
    idleTimer_.start();
    switch (code) {
      case 200:
        if (rangeStart_ > 0) {
          // The server ignored the range and sends the whole file.
          rangeStart_ = 0;
          received_ = 0;
          hasher_.reset();
          // Digest and count are back at zero, so the file and its write position must follow, or
          // the new body would land behind the old prefix.
          if (handle_ && !cutPartialFile_(handle_.get(), 0)) {
            refuse();
            fail({std::string(kIoWriteFailed)});
            return;
          }
          meter_.restart(Clock::now(), 0);
        }
        return;
      case 206:
        return;
      // These answers are taken to mean that the address no longer works. The partial file is
      // kept, so resume with a new address can continue from it.
      case 400:
      case 403:
      case 410:
        refuse();
        report(Failed{Error{Error::UrlExpired{}}});
        return;
      case 416:
        refuse();
        if (rangeStart_ == expectedSize_) {
          finishAndVerify();
        } else {
          // The server has nothing at the requested offset. Keeping the partial file would lead to
          // the same request and the same answer at the next try.
          discardPart();
          report(Failed{Error{Error::HttpStatus{416}}});
        }
        return;
      default:
        // Stops before any of the body is taken, so an error page is never appended to the partial
        // file, which is kept.
        refuse();
        report(Failed{Error{Error::HttpStatus{code}}});
        return;
    }
  }

  // A piece of the body.
  void onData(QNetworkReply* reply) {
    if (reply != task_ || !handle_) return;
    idleTimer_.start();
    consume(reply);
  }

  // Appends what the answer holds to the partial file; false, after stopping
  // the transfer and reporting, when that fails.
  bool consume(QNetworkReply* reply) {
    const QByteArray bytes = reply->readAll();
    // With 990 of 1000 bytes stored, a piece of 20 is refused and reported as a mismatch of 1000
    // and 1010.
    if (received_ + bytes.size() > expectedSize_) {
      // Such a file can never verify: the transfer stops here instead of
      // filling the disk with whatever the server goes on sending.
      const std::int64_t sent = received_ + bytes.size();
      refuse();
      discardPart();
      report(Failed{Error{Error::SizeMismatch{expectedSize_, sent}}});
      return false;
    }
    const std::string_view piece(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The digest and the count advance only after a full write. A write that fails halfway may
    // leave extra bytes in the file, but the next begin goes by the file's real size and hashes it
    // anew.
    if (!platform::writeAll(handle_.get(), piece)) {
      refuse();
      fail({std::string(kIoWriteFailed)});
      return false;
    }
    hasher_.update(piece);
    received_ += bytes.size();
    emitProgress(false);
    return true;
  }

  // The end of the transfer.
  void onCompletion(QNetworkReply* reply) {
    if (reply != task_) return;
    // Cleared first, so a refuse inside consume finds no running transfer and the reply is not
    // scheduled for deletion twice.
    task_ = nullptr;
    reply->deleteLater();
    stopTimers();
    // A body that ended too early without a network error is caught later, by the size check in
    // finishAndVerify.
    if (reply->error() == QNetworkReply::NoError) {
      // Bytes the last readyRead left behind.
      if (handle_ && reply->bytesAvailable() > 0 && !consume(reply)) return;
      if (downloadsDir_) finishAndVerify();
      return;
    }
    (void)handle_.close();
    // pause, cancel and both timers all end the reply through abort, so this error alone does not
    // tell them apart; timedOut_ does.
    if (reply->error() == QNetworkReply::OperationCanceledError && !timedOut_) {
      // Tested before pausing_, so a cancel that follows a pause still removes the files.
      if (cancelling_) {
        discardPart();
        report(Failed{Error{Error::Cancelled{}}});
      } else if (pausing_) {
        pausing_ = false;
        report(Paused{});
      }
      return;
    }
    // The partial file stays after a network error or timeout, so resume can go on from it.
    const std::string text = timedOut_ ? std::string(kTimedOut) : reply->errorString().toStdString();
    report(Failed{Error{Error::Network{text}}});
  }

  // Checks the complete partial file and gives it its own name.
  void finishAndVerify() {
    (void)handle_.close();
    if (!downloadsDir_) return;
    // Measured on disk, not taken from received_, which is still 0 when begin found the file
    // complete.
    const auto size = fileSize(part());
    if (size != expectedSize_) {
      discardPart();
      report(Failed{Error{Error::SizeMismatch{expectedSize_, size}}});
      return;
    }
    // Covers the prefix hashed in begin and the pieces added since. The comparison is by exact
    // text, which is why start lowercases the expected digest.
    const auto digest = hasher_.finishHex();
    if (digest != expectedSHA_) {
      discardPart();
      report(Failed{Error{Error::ShaMismatch{expectedSHA_, digest}}});
      return;
    }
    const auto package = finalURL(*downloadsDir_, fileName_);
    removeIgnoringFailure(package);
    // Renaming inside one folder makes the package appear under its own name in one step, after
    // both checks. If it fails, the partial file and its sidecar remain, and a later begin can go
    // straight to verification.
    if (::rename(part().c_str(), package.c_str()) != 0) {
      fail({std::string(kIoCannotFileDownload)});
      return;
    }
    removeIgnoringFailure(meta());
    // Needed when begin found the file complete and never set the count; otherwise the last
    // progress event would show 0 bytes.
    received_ = expectedSize_;
    emitProgress(true);
    report(Finished{package});
  }

  void emitProgress(bool force) {
    if (auto progress = meter_.report(Clock::now(), received_, expectedSize_, force)) report(*progress);
  }

  void discardPart() {
    if (!downloadsDir_) return;
    removeIgnoringFailure(part());
    removeIgnoringFailure(meta());
  }

  // Ends the running transfer so that its completion reports nothing.
  void refuse() {
    // Emptying task_ and disconnecting come before the deletion, so no late signal reaches
    // onCompletion. The deletion is deferred because this also runs inside handlers called by that
    // same reply.
    if (task_ != nullptr) {
      QNetworkReply* reply = std::exchange(task_, nullptr);
      reply->disconnect(this);
      // Deleting the reply closes its connection.
      reply->deleteLater();
    }
    stopTimers();
    (void)handle_.close();
  }

  void stopTimers() {
    idleTimer_.stop();
    transferTimer_.stop();
  }

  void timeOut() {
    if (task_ == nullptr) return;
    // Set before the abort, which can run onCompletion before it returns.
    timedOut_ = true;
    task_->abort();
  }

 private:
  QNetworkAccessManager* manager_ = nullptr;  // child of this worker
  QNetworkReply* task_ = nullptr;             // the running transfer
  // Gets an open descriptor and a length. It must leave the file at that length with the write
  // position at its end, because the pieces that follow are written without seeking.
  const std::function<bool(int, std::int64_t)> cutPartialFile_;
  // Parented to the worker, so moveToThread takes the timers along; a QTimer can be started only
  // from the thread it belongs to.
  QTimer idleTimer_{this};
  QTimer transferTimer_{this};
  EventHandler onEvent_;

  std::optional<std::string> url_;
  std::string fileName_;
  std::string expectedSHA_;
  std::int64_t expectedSize_ = 0;
  std::optional<fs::path> downloadsDir_;

  Sha256Hasher hasher_;
  FileDescriptor handle_;
  // Counts from the start of the file, kept bytes included, so it compares directly with
  // expectedSize_.
  std::int64_t received_ = 0;
  // The offset the request starts from; 0 when the whole file is fetched.
  std::int64_t rangeStart_ = 0;
  DownloadProgressMeter meter_;
  bool cancelling_ = false;
  bool pausing_ = false;
  bool timedOut_ = false;
};

struct OfflinePackageDownloader::Thread {
  QThread thread;
};

bool OfflinePackageDownloader::cutFile(int fd, std::int64_t length) {
  // ftruncate does not move the offset. On a freshly opened file cut to 400 bytes, the next write
  // would overwrite byte 0 without the seek.
  return ::ftruncate(fd, length) == 0 && ::lseek(fd, length, SEEK_SET) == length;
}

OfflinePackageDownloader::OfflinePackageDownloader() : OfflinePackageDownloader(Configuration{}) {}

OfflinePackageDownloader::OfflinePackageDownloader(Configuration configuration)
    : thread_(std::make_unique<Thread>()) {
  thread_->thread.setObjectName(QStringLiteral("cn.sarvelun.inputmethod.TolvType.offline-download"));
  // Created without a parent, since Qt does not move an object that has one to another thread.
  worker_ = new Worker(configuration);
  worker_->moveToThread(&thread_->thread);
  thread_->thread.start();
}

OfflinePackageDownloader::~OfflinePackageDownloader() { invalidate(); }

void OfflinePackageDownloader::start(std::string url, std::string fileName, std::string sha256,
                                     std::int64_t size, fs::path downloadsDir, EventHandler onEvent) {
  if (worker_ == nullptr) return;
  // Queued calls run on the download thread in the order they were posted, so a pause right after
  // a start finds the transfer already begun. The arguments move into the closure, and no
  // reference to the caller's data crosses threads.
  QMetaObject::invokeMethod(
      worker_,
      [worker = worker_, url = std::move(url), fileName = std::move(fileName), sha256 = std::move(sha256),
       size, downloadsDir = std::move(downloadsDir), onEvent = std::move(onEvent)]() mutable {
        worker->start(std::move(url), std::move(fileName), std::move(sha256), size, std::move(downloadsDir),
                      std::move(onEvent));
      },
      Qt::QueuedConnection);
}

void OfflinePackageDownloader::resume(std::string url) {
  if (worker_ == nullptr) return;
  QMetaObject::invokeMethod(
      worker_, [worker = worker_, url = std::move(url)]() mutable { worker->resume(std::move(url)); },
      Qt::QueuedConnection);
}

void OfflinePackageDownloader::pause() {
  if (worker_ == nullptr) return;
  QMetaObject::invokeMethod(
      worker_, [worker = worker_] { worker->pause(); }, Qt::QueuedConnection);
}

void OfflinePackageDownloader::cancel() {
  if (worker_ == nullptr) return;
  QMetaObject::invokeMethod(
      worker_, [worker = worker_] { worker->cancel(); }, Qt::QueuedConnection);
}

void OfflinePackageDownloader::invalidate() {
  // A second call finds no worker and returns, so the destructor may follow an explicit
  // invalidate.
  if (worker_ == nullptr) return;
  // Waits until the worker has dropped its transfer and handler, so no event comes after this
  // returns. It must not be called from the event handler: that runs on the download thread, which
  // would wait for itself.
  QMetaObject::invokeMethod(
      worker_, [worker = worker_] { worker->shutdown(); }, Qt::BlockingQueuedConnection);
  thread_->thread.quit();
  thread_->thread.wait();
  // The thread has ended, so its objects may go from here.
  delete std::exchange(worker_, nullptr);
}

fs::path OfflinePackageDownloader::partURL(const fs::path& dir, const std::string& fileName) {
  return dir / (fileName + ".part");
}

fs::path OfflinePackageDownloader::metaURL(const fs::path& dir, const std::string& fileName) {
  return dir / (fileName + ".part.meta");
}

fs::path OfflinePackageDownloader::finalURL(const fs::path& dir, const std::string& fileName) {
  return dir / fileName;
}

// The length of a partial file does not show which package it belongs to, so only a sidecar with
// the same digest, in either case, and the same size makes its bytes usable.
std::int64_t OfflinePackageDownloader::resumableBytes(const fs::path& dir, const std::string& fileName,
                                                      const std::string& sha256, std::int64_t size) {
  const auto bytes = readSmallFile(metaURL(dir, fileName));
  if (!bytes) return 0;
  const auto sidecar = DownloadSidecar::decode(*bytes);
  if (!sidecar || asciiLowercased(sidecar->sha256) != asciiLowercased(sha256) || sidecar->size != size)
    return 0;
  const auto kept = fileSize(partURL(dir, fileName));
  if (kept < 0) return 0;
  // A partial file longer than the package, 1200 bytes for 1000, counts as 1000; begin hashes that
  // much and cuts off the rest.
  return std::min(kept, size);
}

}  // namespace tolv::core
