/*
 * Runs HTTP transfers on a thread of its own with a Qt event loop. start() posts the request to a
 * context object living on that thread; begin() sends it and connects the reply's signals,
 * received() gathers the body, stop() records why a transfer was cut short, and finish() takes it
 * out of the map and answers. The mutex covers what other threads reach, while the manager, the
 * map and the stopping flag belong to the session's thread. close() quits the loop, after which
 * shutDown() cancels whatever is still open.
 */
#include "TolvCore/Backend/backend_http_session.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "TolvCore/Foundation/crypto_thread_state.h"

namespace tolv::core {
namespace {

using Failure = BackendHttpSession::Outcome::Failure;

// Failures of the connection itself; from ContentAccessDenied on, the codes
// describe an answer the server gave.
bool isTransportError(QNetworkReply::NetworkError error) {
  return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// The request never reached a server: the machine is offline, the name does
// not resolve, or nothing listens there.
bool isUnreachable(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
      return true;
    default:
      return false;
  }
}

BackendHttpSession::Outcome cancelledOutcome() {
  BackendHttpSession::Outcome outcome;
  outcome.failure = Failure::cancelled;
  return outcome;
}

}  // namespace

// Held by the session and by its thread through one shared pointer, so it outlives a session
// destroyed from its own completion.
struct BackendHttpSession::State {
  explicit State(Configuration configuration) : configuration(configuration) {}

  struct Transfer {
    Completion completion;
    std::string body;
    Failure failure = Failure::none;
    // Children of the reply, so they outlive a timeout that ends the transfer.
    QTimer* idle = nullptr;
    QTimer* whole = nullptr;
  };

  void begin(Request request, Completion completion);
  void received(QNetworkReply* reply);
  void stop(QNetworkReply* reply, Failure failure);
  void finish(QNetworkReply* reply);
  void shutDown(QObject& context);

  const Configuration configuration;

  std::mutex mutex;  // guards the three below
  std::condition_variable ready;
  bool running = false;
  QObject* context = nullptr;  // receives the posted work; null once the loop ended
  QEventLoop* loop = nullptr;

  // Touched on the session's thread only.
  QNetworkAccessManager* manager = nullptr;
  bool stopping = false;
  std::unordered_map<QNetworkReply*, std::unique_ptr<Transfer>> transfers;
};

BackendHttpSession::Configuration BackendHttpSession::requestConfiguration() { return {}; }

BackendHttpSession::Configuration BackendHttpSession::downloadConfiguration() {
  return {std::chrono::seconds(60), std::chrono::seconds(180), std::size_t{64} << 20};
}

BackendHttpSession::BackendHttpSession(Configuration configuration)
    : configuration_(configuration), state_(std::make_shared<State>(configuration)) {
  thread_ = std::thread([state = state_] { run(state); });
  std::unique_lock lock(state_->mutex);
  // Waiting here means a close() right after construction finds a running loop. The predicate also
  // covers a thread that signalled before the wait began.
  state_->ready.wait(lock, [&] { return state_->running; });
}

BackendHttpSession::~BackendHttpSession() { end(); }

void BackendHttpSession::end() {
  close();
  if (!thread_.joinable()) return;
  // A thread cannot join itself, so a completion that ends its own session detaches; the thread
  // then unwinds after that completion returns.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void BackendHttpSession::close() {
  // Asked directly rather than through a posted event: quitting a loop is
  // safe from any thread and also works once the application object is
  // gone, when a shared client ends with the process.
  std::lock_guard lock(state_->mutex);
  // The lock is held across quit() because shutDown() needs it to clear the pointer, so the loop
  // cannot be destroyed in between.
  if (state_->loop != nullptr) state_->loop->quit();
}

void BackendHttpSession::start(Request request, Completion completion) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->context != nullptr) {
      // Posted under the lock, so the context cannot be cleared between the check and the post.
      // Whatever gets in before shutDown() clears it is therefore already queued when shutDown()
      // delivers the posted events.
      QMetaObject::invokeMethod(
          state_->context,
          [state = state_, request = std::move(request), completion = std::move(completion)]() mutable {
            state->begin(std::move(request), std::move(completion));
          },
          Qt::QueuedConnection);
      return;
    }
  }
  // Reached without a context. The completion runs on the caller's thread, after the lock is
  // released, so it may itself call start() or close().
  completion(cancelledOutcome());
}

void BackendHttpSession::run(const std::shared_ptr<State>& state) {
  // Qt networking needs the application object; without one (a tool, the
  // end of the process) the session takes no transfer and each one ends at
  // once as cancelled.
  if (QCoreApplication::instance() == nullptr) {
    {
      std::lock_guard lock(state->mutex);
      state->running = true;
    }
    state->ready.notify_all();
    return;
  }
  {
    QEventLoop loop;
    QObject context;
    QNetworkAccessManager manager;
    state->manager = &manager;
    {
      std::lock_guard lock(state->mutex);
      state->context = &context;
      state->loop = &loop;
    }
    // Ready only once the loop runs: a quit asked for before would be lost.
    QTimer::singleShot(0, &context, [&state] {
      {
        std::lock_guard lock(state->mutex);
        state->running = true;
      }
      state->ready.notify_all();
    });
    loop.exec();
    state->shutDown(context);
  }
  // Qt's TLS, which every request sets up, used OpenSSL on this thread.
  endCryptoThreadState();
}

void BackendHttpSession::State::shutDown(QObject& posted) {
  {
    std::lock_guard lock(mutex);
    context = nullptr;
    loop = nullptr;
  }
  // Work posted before the end still gets its one completion, as cancelled.
  stopping = true;
  QCoreApplication::sendPostedEvents(&posted);
  // finish() removes entries from the map, so the keys are copied before any transfer is ended.
  std::vector<QNetworkReply*> open;
  for (const auto& entry : transfers) open.push_back(entry.first);
  for (auto* reply : open) {
    stop(reply, Failure::cancelled);
    finish(reply);
  }
}

void BackendHttpSession::State::begin(Request request, Completion completion) {
  if (stopping) {
    completion(cancelledOutcome());
    return;
  }
  QNetworkRequest outgoing(QUrl(QString::fromStdString(request.url)));
  for (const auto& [name, value] : request.headers) {
    outgoing.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        request.sameOriginRedirectsOnly ? QNetworkRequest::SameOriginRedirectPolicy
                                                        : QNetworkRequest::NoLessSafeRedirectPolicy);
  outgoing.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  const auto verb = QByteArray::fromStdString(request.method);
  auto* reply = request.body
                    ? manager->sendCustomRequest(outgoing, verb, QByteArray::fromStdString(*request.body))
                    : manager->sendCustomRequest(outgoing, verb);

  auto& transfer = *transfers.emplace(reply, std::make_unique<Transfer>()).first->second;
  transfer.completion = std::move(completion);
  // The shorter limit wins: a request's default 60 s under the session's default 20 s gives 20 s,
  // and a request asking for 5 s gets 5 s.
  const auto idle = std::min(request.timeout, configuration.requestTimeout);
  transfer.idle = new QTimer(reply);
  transfer.whole = new QTimer(reply);
  for (auto* timer : {transfer.idle, transfer.whole}) {
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [this, reply] { stop(reply, Failure::timedOut); });
  }
  // Restarts the idle timer from its full length. The entry is looked up afresh because a signal
  // may come after finish() has removed it.
  const auto moved = [this, reply, idle] {
    if (auto found = transfers.find(reply); found != transfers.end()) found->second->idle->start(idle);
  };
  QObject::connect(reply, &QNetworkReply::uploadProgress, reply, moved);
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, moved);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, moved);
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply, moved] {
    moved();
    received(reply);
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { finish(reply); });
  transfer.idle->start(idle);
  // Started once and never restarted, so a steady trickle of bytes cannot extend the transfer past
  // it.
  transfer.whole->start(configuration.resourceTimeout);
}

void BackendHttpSession::State::received(QNetworkReply* reply) {
  const auto found = transfers.find(reply);
  if (found == transfers.end() || found->second->failure != Failure::none) return;
  auto& body = found->second->body;
  const auto chunk = reply->readAll();
  // A body of exactly the cap is accepted. With a cap of 33,554,432 bytes and 33,554,000 held, a
  // chunk of 432 fits and one of 433 ends the transfer. That chunk is dropped, and the body
  // reference must not be used after stop(), which may have destroyed the transfer.
  if (body.size() + static_cast<std::size_t>(chunk.size()) > configuration.maxBodyBytes) {
    stop(reply, Failure::bodyTooLarge);
    return;
  }
  body.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
}

void BackendHttpSession::State::stop(QNetworkReply* reply, Failure failure) {
  const auto found = transfers.find(reply);
  if (found == transfers.end()) return;
  if (found->second->failure == Failure::none) found->second->failure = failure;
  // Comes last, with the reason already recorded: abort() can emit finished at once and run
  // finish() before it returns, which reads the reason and removes the entry.
  reply->abort();
}

void BackendHttpSession::State::finish(QNetworkReply* reply) {
  // Takes bytes not yet read. This may hit the cap and end the transfer from inside, so the entry
  // is extracted afresh below, and an empty node means another call has already answered.
  if (transfers.contains(reply)) received(reply);
  auto node = transfers.extract(reply);
  if (node.empty()) return;
  const auto transfer = std::move(node.mapped());
  transfer->idle->stop();
  transfer->whole->stop();
  reply->deleteLater();

  Outcome outcome;
  const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid()) outcome.status = status.toInt();
  outcome.failure = transfer->failure;
  if (outcome.failure == Failure::none) {
    const auto error = reply->error();
    // Tested in this order because the cancelled and unreachable codes also lie in the transport
    // range. A 404 with its status matches none of these, so failure stays none and the caller
    // judges by the status.
    if (error == QNetworkReply::OperationCanceledError) {
      outcome.failure = Failure::cancelled;
    } else if (isUnreachable(error)) {
      outcome.failure = Failure::unreachable;
    } else if (isTransportError(error) || (error != QNetworkReply::NoError && !outcome.status)) {
      outcome.failure = Failure::transport;
    }
  }
  for (const auto& [name, value] : reply->rawHeaderPairs())
    outcome.headers.emplace_back(name.toStdString(), value.toStdString());
  outcome.body = std::move(transfer->body);
  // Last, with the transfer already out of the map, so the completion may start new transfers or
  // let go of the session.
  transfer->completion(std::move(outcome));
}

}  // namespace tolv::core
