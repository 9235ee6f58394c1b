/*
 * Gives blocking access to the system's secret store. Each read, write or remove passes a job
 * factory to the worker, which builds and starts the job on its own thread, while the caller waits
 * on a future for the reply. Errors of the keychain library become outcomes with a message, not
 * exceptions.
 */
#include "Platform/secret_service.h"

#include <functional>
#include <future>

#include <qt6keychain/keychain.h>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>

namespace tolv::platform {

// The keychain library queues its jobs on an executor that lives in the thread
// that used it first and needs that thread's event loop for every answer, so
// every job of the process runs on this one thread.
class SecretServiceWorker {
 public:
  SecretServiceWorker() {
    thread_.setObjectName(QStringLiteral("secret-service"));
    // Calls queued on context_ run in the thread it belongs to; one queued before the event loop
    // is up waits for it.
    context_.moveToThread(&thread_);
    thread_.start();
  }
  ~SecretServiceWorker() {
    thread_.quit();
    // The thread must have ended before the members go: destroying a running QThread aborts the
    // process.
    thread_.wait();
  }

  // Must not be called on the worker thread: it would wait for a job that only this same thread
  // could run.
  SecretService::Reply run(const std::function<QKeychain::Job*()>& makeJob) {
    std::promise<SecretService::Reply> answered;
    auto reply = answered.get_future();
    QMetaObject::invokeMethod(
        &context_,
        [&] {
          // The job is made here, not by the caller, so that it belongs to the worker thread and
          // gets its answers there.
          QKeychain::Job* job = makeJob();
          // Without a secret store the job fails instead of keeping the secret in plain text.
          job->setInsecureFallback(false);
          // The job deletes itself after finishing, so the reply has to copy what it needs while
          // finished is being handled.
          job->setAutoDelete(true);
          QObject::connect(job, &QKeychain::Job::finished, &context_,
                           [&answered](QKeychain::Job* finished) { answered.set_value(replyOf(*finished)); });
          job->start();
        },
        Qt::QueuedConnection);
    // Waiting here also keeps the promise and the factory alive, which the worker uses by
    // reference.
    return reply.get();
  }

 private:
  static SecretService::Reply replyOf(const QKeychain::Job& job) {
    SecretService::Reply reply;
    switch (job.error()) {
      case QKeychain::NoError:
        reply.outcome = SecretService::Outcome::kSuccess;
        // Other kinds of job succeed with empty data.
        if (const auto* read = qobject_cast<const QKeychain::ReadPasswordJob*>(&job)) {
          const QByteArray data = read->binaryData();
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
};

namespace {

QString qString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <class Job>
Job* makeJob(std::string_view service, std::string_view account) {
  auto* job = new Job(qString(service));
  job->setKey(qString(account));
  return job;
}

}  // namespace

SecretService& SecretService::shared() {
  // Made on first use, even if several threads arrive at once, and destroyed at exit, which joins
  // the worker thread.
  static SecretService service;
  return service;
}

SecretService::SecretService() : worker_(std::make_unique<SecretServiceWorker>()) {}

SecretService::~SecretService() = default;

SecretService::Reply SecretService::read(std::string_view service, std::string_view account) {
  return worker_->run([&] { return makeJob<QKeychain::ReadPasswordJob>(service, account); });
}

SecretService::Reply SecretService::write(std::string_view service, std::string_view account,
                                          std::string_view data) {
  return worker_->run([&] {
    auto* job = makeJob<QKeychain::WritePasswordJob>(service, account);
    // Stored as bytes with an explicit size, so zero bytes inside the secret are kept; read takes
    // them back with binaryData.
    job->setBinaryData(QByteArray(data.data(), static_cast<qsizetype>(data.size())));
    return job;
  });
}

SecretService::Reply SecretService::remove(std::string_view service, std::string_view account) {
  return worker_->run([&] { return makeJob<QKeychain::DeletePasswordJob>(service, account); });
}

}  // namespace tolv::platform
