/*
 * Sends HTTP calls that carry one session's bearer token. get and sendRaw each pack their
 * arguments into a Request and run the refusal checks on the calling thread. A refused call
 * completes there, before get or sendRaw returns; an accepted one goes to send, which queues the
 * network work to the application object's thread and completes from the reply's finished signal.
 * The session is asked for twice, before sending and again once the reply is in, because it may
 * change while the request is under way.
 */
#include "TolvCore/Backup/network_backup_client.h"

#include <utility>

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

constexpr int kTimeoutMs = 60'000;

bool isLoopback(const QString& host) {
  if (host == QStringLiteral("localhost")) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

// The request address, or none when it is not an absolute https address (or
// http on a loopback host).
std::optional<QUrl> requestAddress(std::string base, std::string_view path) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The base has lost its trailing slashes, so the path must bring its own leading one: "host//"
  // and "/x" join as "host/x". Strict mode makes a malformed address invalid where the tolerant
  // mode would repair it.
  const QUrl url(QString::fromStdString(base + std::string(path)), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  if (url.scheme() == QStringLiteral("https")) return url;
  if (url.scheme() == QStringLiteral("http") && isLoopback(url.host())) return url;
  return std::nullopt;
}

QByteArray bytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

struct NetworkBackupClient::Request {
  std::string address;
  std::string method;
  std::optional<std::string> body;
  Headers headers;
  // A failed reply's headers go into its error (the JSON calls do).
  bool errorWithHeaders = false;
  RawCompletion completion;
};

// The constructor is private so that a shared_ptr owns each instance: send calls shared_from_this,
// which throws on an object without such an owner.
std::shared_ptr<NetworkBackupClient> NetworkBackupClient::make(std::shared_ptr<ImeSettings> settings,
                                                               std::string token, IsCurrent isCurrent,
                                                               BaseAddress baseAddress) {
  return std::shared_ptr<NetworkBackupClient>(new NetworkBackupClient(
      std::move(settings), std::move(token), std::move(isCurrent), std::move(baseAddress)));
}

NetworkBackupClient::NetworkBackupClient(std::shared_ptr<ImeSettings> settings, std::string token,
                                         IsCurrent isCurrent, BaseAddress baseAddress)
    : settings_(std::move(settings)),
      token_(std::move(token)),
      isCurrent_(std::move(isCurrent)),
      baseAddress_(std::move(baseAddress)) {
  // Captures the member because the parameter has been moved from and is empty by now. The address
  // is read anew for each request, so a changed setting applies from the next call on.
  if (!baseAddress_) baseAddress_ = [settings = settings_] { return settings->apiBaseURL(); };
}

NetworkBackupClient::~NetworkBackupClient() {
  // The last owner may let go on another thread; the manager belongs to the main thread.
  if (manager_ != nullptr) manager_->deleteLater();
}

// The first failing check decides the error, so offline mode wins over a missing login. `address`
// is written only when nothing is refused. The application object is checked here because send
// posts its work to it.
std::optional<AiError> NetworkBackupClient::refusal(const std::string& path, std::string& address) const {
  if (settings_->get(SettingsKey::offlineMode)) return AiError::keyed("offline.blocked");
  const auto url = requestAddress(baseAddress_(), path);
  if (!url || QCoreApplication::instance() == nullptr) return AiError::keyed("ai.err.server");
  if (token_.empty()) {
    auto loggedOut = AiError::keyed("account.loggedOut");
    // 401 is the HTTP status for missing credentials, set here although no server was asked.
    loggedOut.statusCode = 401;
    return loggedOut;
  }
  if (!isCurrent_()) return AiError::cancelled();
  address = url->toString(QUrl::FullyEncoded).toStdString();
  return std::nullopt;
}

void NetworkBackupClient::get(std::string path, JsonCompletion completion) {
  auto request = std::make_shared<Request>();
  request->method = "GET";
  request->errorWithHeaders = true;
  request->completion = [completion = std::move(completion)](Result<RawResponse, AiError> reply) {
    if (!reply) return completion(reply.takeError());
    // A successful reply whose body is empty, malformed or not an object, such as "[1]", reaches
    // the caller as {} and not as an error.
    auto json = nlohmann::json::parse(reply->data, nullptr, /*allow_exceptions=*/false);
    completion(json.is_object() ? std::move(json) : nlohmann::json::object());
  };
  if (auto refused = refusal(path, request->address)) return request->completion(std::move(*refused));
  send(request);
}

void NetworkBackupClient::sendRaw(std::string path, std::string method, std::optional<std::string> body,
                                  Headers headers, RawCompletion completion) {
  auto request = std::make_shared<Request>();
  request->method = std::move(method);
  request->body = std::move(body);
  request->headers = std::move(headers);
  request->completion = std::move(completion);
  if (auto refused = refusal(path, request->address)) return request->completion(std::move(*refused));
  send(request);
}

std::optional<AiError> NetworkBackupClient::whileCurrent(const std::function<void()>& operation) {
  if (!isCurrent_()) return AiError::cancelled();
  operation();
  return std::nullopt;
}

void NetworkBackupClient::send(const std::shared_ptr<Request>& request) {
  // Queued even when the caller is already on the application's thread, so an accepted call does
  // not complete inside get or sendRaw. The captured pointers keep the client and the request
  // alive until the work runs.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [self = shared_from_this(), request] {
        // Created here and not in the constructor, which may run on another thread: a QObject
        // belongs to the thread that creates it.
        if (self->manager_ == nullptr) self->manager_ = new QNetworkAccessManager();
        QNetworkRequest message(QUrl(QString::fromStdString(request->address)));
        // Qt aborts a transfer that makes no progress for this long and still emits finished, so
        // the completion is called then too.
        message.setTransferTimeout(kTimeoutMs);
        message.setRawHeader(bytes(uiLanguageHeader), bytes(L10n::current().tableKey()));
        message.setRawHeader("Authorization", bytes("Bearer " + self->token_));
        // Set last: setRawHeader replaces a header of the same name, so the caller's value wins
        // over the ones above.
        for (const auto& [name, value] : request->headers) message.setRawHeader(bytes(name), bytes(value));
        auto* reply = self->manager_->sendCustomRequest(message, bytes(request->method),
                                                        request->body ? bytes(*request->body) : QByteArray());
        QObject::connect(reply, &QNetworkReply::finished, reply, [self, request, reply] {
          // Deferred, because the reply is still emitting its signal and is read below.
          reply->deleteLater();
          const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
          const auto body = reply->readAll().toStdString();
          // Comes before the reply is judged, so after a session change even a failure is reported
          // as cancelled.
          if (!self->isCurrent_()) return request->completion(AiError::cancelled());
          // No status means that no HTTP response came, for example when the connection was
          // refused.
          if (!status.isValid()) return request->completion(AiError::network());
          RawResponse response{status.toInt(), body, {}};
          for (const auto& [name, value] : reply->rawHeaderPairs()) {
            response.headers.emplace_back(name.toStdString(), value.toStdString());
          }
          if (response.statusCode >= 200 && response.statusCode <= 299)
            return request->completion(std::move(response));
          request->completion(
              AiError::fromResponse(response.statusCode, response.data,
                                    request->errorWithHeaders ? response.headers : AiError::Headers{}));
        });
      },
      Qt::QueuedConnection);
}

}  // namespace tolv::core
