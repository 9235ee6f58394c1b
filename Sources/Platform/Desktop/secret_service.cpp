/*
 * Turns the keychain library's asynchronous jobs into blocking calls. SecretService copies its
 * arguments into a job factory, and the worker runs that factory on its own thread while the
 * caller waits on a future. The future is fulfilled by the finished job or by an abandonment,
 * whichever comes first. The worker's mutex guards the abandoned flag and the set of waiting
 * calls, and a second mutex guards the state of the process-wide instance.
 */
#include "Platform/Desktop/secret_service.h"

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <set>

#include <qt6keychain/keychain.h>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>

namespace tolv::platform {

// The keychain library queues its jobs on an executor that lives in the thread
// that used it first and needs that thread's event loop for every answer, so
// every job of the process runs on this one thread. It starts with the first
// call: a thread whose event loop began after the application object went
// would warn on the user's terminal.
class SecretServiceWorker {
 public:
  // The context object moves to the thread before it starts; calls queued to it, and the handlers
  // connected through it, then run there.
  SecretServiceWorker() {
    thread_.setObjectName(QStringLiteral("secret-service"));
    context_.moveToThread(&thread_);
  }
  // Members are destroyed after this body, so the context object goes only once its thread has
  // stopped.
  ~SecretServiceWorker() { stopThread(); }

  // `makeJob` may run after the call was abandoned, so it owns what it uses.
  SecretService::Reply run(std::function<QKeychain::Job*()> makeJob) {
    // Shared by the waiting caller, the set and the queued job, so a job that finishes late still
    // has a promise to look at. Must not be called from the worker thread, which would wait for
    // its own event loop.
    auto pending = std::make_shared<PendingReply>();
    auto reply = pending->answered.get_future();
    {
      // Checking the flag and joining the set under one lock leaves no gap: an abandonment either
      // finds this call in the set or has already set the flag.
      std::lock_guard lock(mutex_);
      if (abandoned_) return abandonedReply();
      if (!thread_.isRunning()) thread_.start();
      pending_.insert(pending);
    }
    QMetaObject::invokeMethod(
        &context_,
        [this, pending, makeJob = std::move(makeJob)] {
          QKeychain::Job* job = makeJob();
          job->setInsecureFallback(false);
          // The job deletes itself after finishing, so its result is copied into a Reply inside
          // the handler.
          job->setAutoDelete(true);
          QObject::connect(job, &QKeychain::Job::finished, &context_,
                           [pending](QKeychain::Job* finished) { pending->answer(replyOf(*finished)); });
          job->start();
        },
        Qt::QueuedConnection);
    // The wait holds no lock, so other calls can queue their jobs and an abandonment can reach
    // this one.
    SecretService::Reply answer = reply.get();
    std::lock_guard lock(mutex_);
    pending_.erase(pending);
    return answer;
  }

  void abandonPendingCalls() {
    {
      std::lock_guard lock(mutex_);
      abandoned_ = true;
      for (const auto& pending : pending_) pending->answer(abandonedReply());
    }
    // The mutex is released first: callers woken by the answers need it to leave the set while
    // this waits for the thread.
    stopThread();
  }

 private:
  // Once abandoned no call starts the thread again.
  void stopThread() {
    // Harmless when the thread never started or has already stopped, as when the destructor
    // follows an abandonment.
    thread_.quit();
    thread_.wait();
  }

  struct PendingReply {
    std::promise<SecretService::Reply> answered;
    std::atomic_flag given;
    // The job's answer and an abandonment may race; the first one counts.
    void answer(SecretService::Reply reply) {
      // A second set_value on the same promise would throw, hence the flag.
      if (!given.test_and_set()) answered.set_value(std::move(reply));
    }
  };

  static SecretService::Reply abandonedReply() {
    return {
        .outcome = SecretService::Outcome::kUnavailable, .data = {}, .message = "the process is quitting"};
  }

  static SecretService::Reply replyOf(const QKeychain::Job& job) {
    SecretService::Reply reply;
    // An error code not listed keeps the Reply's initial outcome, kFailed.
    switch (job.error()) {
      case QKeychain::NoError:
        reply.outcome = SecretService::Outcome::kSuccess;
        // Only a read job carries a secret; successful writes and removals return with empty data.
        if (const auto* read = qobject_cast<const QKeychain::ReadPasswordJob*>(&job)) {
          const QByteArray data = read->binaryData();
          // Copied by length, so a secret containing zero bytes is kept whole.
          reply.data.assign(data.constData(), static_cast<std::size_t>(data.size()));
        }
        return reply;
      case QKeychain::EntryNotFound:
        reply.outcome = SecretService::Outcome::kNotFound;
        break;
      case QKeychain::AccessDeniedByUser:
      case QKeychain::AccessDenied:
        reply.outcome = SecretService::Outcome::kDenied;
        break;
      case QKeychain::NoBackendAvailable:
      case QKeychain::NotImplemented:
        reply.outcome = SecretService::Outcome::kUnavailable;
        break;
      case QKeychain::CouldNotDeleteEntry:
      case QKeychain::OtherError:
        reply.outcome = SecretService::Outcome::kFailed;
        break;
    }
    reply.message = job.errorString().toStdString();
    return reply;
  }

  QThread thread_;
  QObject context_;
  std::mutex mutex_;
  bool abandoned_ = false;
  std::set<std::shared_ptr<PendingReply>> pending_;
};

namespace {

QString qString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Builds the job without starting it; the worker sets its options and starts it on its own thread.
template <class Job>
Job* makeJob(const QString& service, const QString& account) {
  auto* job = new Job(service);
  job->setKey(account);
  return job;
}

}  // namespace

namespace {

std::mutex sharedMutex;
SecretService* sharedService = nullptr;
bool sharedEnded = false;

}  // namespace

SecretService& SecretService::shared() {
  static SecretService service;
  // shared() and endShared() take the same mutex, so either endShared() sees the published pointer
  // or shared() sees sharedEnded and abandons the new instance.
  std::lock_guard lock(sharedMutex);
  if (sharedService == nullptr) {
    sharedService = &service;
    if (sharedEnded) service.abandonPendingCalls();
  }
  return service;
}

void SecretService::endShared() {
  SecretService* made = nullptr;
  {
    std::lock_guard lock(sharedMutex);
    sharedEnded = true;
    made = sharedService;
  }
  // Done outside the lock, because it waits for the worker thread and would hold up shared()
  // meanwhile.
  if (made != nullptr) made->abandonPendingCalls();
}

SecretService::SecretService() : worker_(std::make_unique<SecretServiceWorker>()) {}

// Defined here because unique_ptr needs the complete worker type to delete it.
SecretService::~SecretService() = default;

SecretService::Reply SecretService::read(std::string_view service, std::string_view account) {
  return worker_->run([service = qString(service), account = qString(account)] {
    return makeJob<QKeychain::ReadPasswordJob>(service, account);
  });
}

SecretService::Reply SecretService::write(std::string_view service, std::string_view account,
                                          std::string_view data) {
  // The factory owns copies of the names and the bytes, since the caller's views may be gone when
  // it runs.
  return worker_->run([service = qString(service), account = qString(account),
                       data = QByteArray(data.data(), static_cast<qsizetype>(data.size()))] {
    auto* job = makeJob<QKeychain::WritePasswordJob>(service, account);
    job->setBinaryData(data);
    return job;
  });
}

SecretService::Reply SecretService::remove(std::string_view service, std::string_view account) {
  return worker_->run([service = qString(service), account = qString(account)] {
    return makeJob<QKeychain::DeletePasswordJob>(service, account);
  });
}

void SecretService::abandonPendingCalls() { worker_->abandonPendingCalls(); }

}  // namespace tolv::platform
