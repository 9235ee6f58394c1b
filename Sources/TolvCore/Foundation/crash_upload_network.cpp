/*
 * Turns a crash upload into one HTTP POST. post() checks on the caller's thread whether a request
 * may go out, builds the address and the JSON text, then queues send() on the Qt main thread.
 * send() posts the bytes and reduces the reply to a JSON object or nothing. The queued call and
 * the reply handler both hold the client, so it outlives its pending requests.
 */
#include "TolvCore/Foundation/crash_upload_network.h"

#include <utility>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "TolvCore/Foundation/service_request.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

constexpr std::chrono::milliseconds kTimeout{60'000};

}  // namespace

std::shared_ptr<NetworkCrashUploadClient> NetworkCrashUploadClient::make(std::shared_ptr<ImeSettings> settings,
                                                                         BaseAddress baseAddress) {
  return std::shared_ptr<NetworkCrashUploadClient>(
      new NetworkCrashUploadClient(std::move(settings), std::move(baseAddress)));
}

NetworkCrashUploadClient::NetworkCrashUploadClient(std::shared_ptr<ImeSettings> settings, BaseAddress baseAddress)
    : settings_(std::move(settings)), baseAddress_(std::move(baseAddress)) {
  // The lambda captures the settings, not this client, so the client does not own itself through
  // its member.
  if (!baseAddress_) {
    baseAddress_ = [settings = settings_] { return settings->apiBaseURL(); };
  }
}

NetworkCrashUploadClient::~NetworkCrashUploadClient() {
  // The last owner may let go on another thread; the manager belongs to the
  // main thread.
  if (manager_ != nullptr) manager_->deleteLater();
}

void NetworkCrashUploadClient::post(std::string_view path, nlohmann::json body, bool /*authorized*/,
                                    Completion completion) {
  // Refusals complete on the posting thread, before post() returns.
  if (settings_->get(SettingsKey::offlineMode)) {
    completion(std::nullopt);
    return;
  }
  const auto address = serviceRequestAddress(baseAddress_(), path);
  if (!address || QCoreApplication::instance() == nullptr) {
    completion(std::nullopt);
    return;
  }
  // Bytes that are not valid UTF-8 become U+FFFD; the default error handler would throw.
  auto text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Queued even when the caller is on the main thread, so send() never runs inside post().
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [self = shared_from_this(), url = address->toString().toStdString(), text = std::move(text),
       completion = std::move(completion)] { self->send(url, text, completion); },
      Qt::QueuedConnection);
}

void NetworkCrashUploadClient::send(const std::string& address, const std::string& body,
                                    const Completion& completion) {
  if (manager_ == nullptr) manager_ = new QNetworkAccessManager();
  auto request = serviceRequest(QUrl(QString::fromStdString(address)), kTimeout);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  auto* reply = manager_->post(request, QByteArray::fromStdString(body));
  QObject::connect(reply, &QNetworkReply::finished, reply, [self = shared_from_this(), reply, completion] {
    reply->deleteLater();
    // A reply without an HTTP status reads as 0 and fails the range test.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
      completion(std::nullopt);
      return;
    }
    const auto bytes = reply->readAll();
    // With exceptions off, malformed JSON gives a discarded value; a valid array or number is
    // refused too.
    auto parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
      completion(std::nullopt);
      return;
    }
    completion(std::move(parsed));
  });
}

}  // namespace tolv::core
