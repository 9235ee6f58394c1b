/*
 * Sends unauthenticated GET requests from a dedicated thread and hands each outcome to a
 * completion. getPublic() runs on the caller's thread, where it checks the offline gate, the
 * address and the application object, then queues the request to the network thread. There
 * Network::send() gathers the body up to a limit and sorts the finished reply into a response or
 * an error. The manager and the replies are touched on that thread alone, so they need no lock.
 */
#include "TolvCore/Service/backend_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <utility>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include "TolvCore/Foundation/runtime_issues.h"
#include "TolvCore/Foundation/service_request.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

// std::tolower() is undefined for negative values, so the characters are compared as unsigned
// char.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Failures below HTTP: connection, time-out, TLS and proxy errors.
bool isTransportError(QNetworkReply::NetworkError error) {
  // Qt also reports HTTP error statuses as errors, but with values from ContentAccessDenied
  // upwards. A 404 is therefore not a transport error and keeps its status.
  return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// Latin-1 gives every byte a character, so no header value fails to convert; bytes above 127
// become two bytes of UTF-8.
std::string text(const QByteArray& bytes) { return QString::fromLatin1(bytes).toStdString(); }

}  // namespace

// The network thread with the objects that live on it.
struct BackendClient::Network {
  QThread thread;
  // Lives on `thread`; requests are queued to it.
  QObject* context = new QObject;
  // Made on `thread` at the first request, as a child of `context`.
  QNetworkAccessManager* manager = nullptr;

  std::int64_t maxBodyBytes;

  explicit Network(std::int64_t maxBody) : maxBodyBytes(maxBody) {
    thread.setObjectName(QStringLiteral("cn.sarvelun.ime.backend"));
    // Functors queued to context run on the thread it belongs to, which is how send() gets there.
    context->moveToThread(&thread);
    thread.start();
  }
  ~Network() {
    // Deferred deletes still run when the thread finishes.
    context->deleteLater();
    thread.quit();
    // A QThread must not be destroyed while it runs, and queued requests hold a plain pointer to
    // this object, so the thread has to end first.
    thread.wait();
  }

  void send(const QNetworkRequest& request, const PublicCompletion& completion);
};

std::optional<std::string> BackendClient::RawResponse::header(std::string_view name) const {
  const auto it = std::ranges::find_if(
      headers, [name](const auto& field) { return equalsIgnoringCase(field.first, name); });
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

const std::shared_ptr<BackendClient>& BackendClient::shared() {
  // Held through a pointer that is never deleted, so no destructor stops the network thread while
  // the process exits.
  static const auto* client = new std::shared_ptr<BackendClient>(
      make([] { return ImeSettings::shared()->apiBaseURL(); },
           [] { return ImeSettings::shared()->get(SettingsKey::offlineMode); }));
  return *client;
}

std::shared_ptr<BackendClient> BackendClient::make(BaseURL baseURL, OfflineGate offlineGate,
                                                   std::int64_t maxBodyBytes) {
  // std::make_shared cannot reach the private constructor.
  return std::shared_ptr<BackendClient>(
      new BackendClient(std::move(baseURL), std::move(offlineGate), maxBodyBytes));
}

BackendClient::BackendClient(BaseURL baseURL, OfflineGate offlineGate, std::int64_t maxBodyBytes)
    : baseURL_(std::move(baseURL)),
      offlineGate_(std::move(offlineGate)),
      network_(std::make_unique<Network>(maxBodyBytes)) {}

// Defined here because unique_ptr needs the complete Network type to delete it.
BackendClient::~BackendClient() = default;

void BackendClient::getPublic(std::string_view path, const std::optional<std::string>& etag, bool download,
                              PublicCompletion completion) {
  // Asked first, so in offline mode the base URL is not even read.
  if (offlineGate_()) {
    completion(AiError::keyed("offline.blocked"));
    return;
  }
  const auto address = serviceRequestAddress(baseURL_(), path);
  if (!address) {
    completion(AiError::keyed("ai.err.server"));
    return;
  }
  // Qt networking needs the application object for its event dispatch.
  if (QCoreApplication::instance() == nullptr) {
    completion(AiError::network());
    return;
  }
  auto request =
      serviceRequest(*address, std::chrono::milliseconds(download ? kDownloadTimeoutMs : kRequestTimeoutMs));
  // Lets the service answer 304 without a body when the caller's copy is still current; send()
  // counts that as success.
  if (etag && !etag->empty()) request.setRawHeader("If-None-Match", QByteArray::fromStdString(*etag));
  // The lambda owns its request and completion, since the caller's arguments may be gone by the
  // time it runs.
  QMetaObject::invokeMethod(
      network_->context,
      [network = network_.get(), request, completion = std::move(completion)] {
        network->send(request, completion);
      },
      Qt::QueuedConnection);
}

void BackendClient::Network::send(const QNetworkRequest& request, const PublicCompletion& completion) {
  // A QNetworkAccessManager has to be used on the thread it lives on, so it is made here rather
  // than in the constructor, which runs on the caller's thread.
  if (manager == nullptr) manager = new QNetworkAccessManager(context);
  auto* reply = manager->get(request);
  auto body = std::make_shared<std::string>();
  auto overLimit = std::make_shared<bool>(false);
  const auto collect = [reply, body, overLimit, limit = maxBodyBytes] {
    if (*overLimit) return;
    const auto bytes = reply->readAll();
    // Checked before appending, so the stored body never exceeds the limit: with a limit of 10 and
    // 8 bytes held, 2 more are taken and 3 more fail.
    if (static_cast<std::int64_t>(body->size() + static_cast<std::size_t>(bytes.size())) > limit) {
      *overLimit = true;
      // abort() makes the reply emit finished(), so the flag must already be set for that handler
      // to see it.
      reply->abort();
      return;
    }
    body->append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  };
  QObject::connect(reply, &QNetworkReply::readyRead, reply, collect);
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, body, overLimit, collect, completion] {
    // The reply is still emitting its signal, so it can only be deleted later.
    reply->deleteLater();
    // Takes bytes that no readyRead has delivered yet; this too can pass the limit, so the flag is
    // read only afterwards.
    collect();
    const auto statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool transportFailed = *overLimit || isTransportError(reply->error());
    // A reply that breaks off after its status line counts as failed, so its 200 is recorded as 0.
    const int status = statusAttribute.isValid() && !transportFailed ? statusAttribute.toInt() : 0;
    RuntimeIssues::shared()->http(reply->url().path().toStdString(), status, false);
    // Tested before the transport failure, because an aborted reply would otherwise be reported as
    // a network error.
    if (*overLimit) return completion(AiError::keyed("ai.err.server"));
    if (transportFailed) return completion(AiError::network());
    if (!statusAttribute.isValid()) return completion(AiError::parse());
    if ((status < 200 || status > 299) && status != 304)
      return completion(AiError::fromResponse(status, *body));
    RawResponse response{status, std::move(*body), {}};
    for (const auto& [name, value] : reply->rawHeaderPairs())
      response.headers.emplace_back(text(name), text(value));
    completion(std::move(response));
  });
}

}  // namespace tolv::core
