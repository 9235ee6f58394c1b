/*
 * Fetches the version manifest and hands a verdict or an error to the completion. check settles
 * offline mode and the address first, then sends the request; the reply's finished signal leads to
 * finish, which sorts out transport failures, HTTP error statuses and unreadable manifests before
 * it compares builds. The local code is fixed when the request starts, the edition only when the
 * answer is read.
 */
#include "TolvCore/Catalogs/update_checker.h"

#include <chrono>
#include <utility>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Foundation/service_request.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core::UpdateChecker {
namespace {

constexpr std::chrono::milliseconds kTimeout{60'000};

AiError failure(std::string_view message) { return AiError{std::string(message), 0, std::nullopt}; }

void finish(QNetworkReply& reply, std::int64_t localCode, const Completion& completion) {
  const auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Qt's error codes below 200 are the transport's (connection, TLS, time-out,
  // proxy), also when they cut an answer short; the others describe an HTTP
  // answer, judged by its status below.
  const bool transportFailed =
      reply.error() != QNetworkReply::NoError && reply.error() < QNetworkReply::ContentAccessDenied;
  // A reply cut off halfway can still carry status 200, so the transport error counts first;
  // otherwise its partial body would be read as a manifest.
  if (transportFailed || !status.isValid()) {
    completion(AiError::network());
    return;
  }
  const int code = status.toInt();
  const auto body = reply.readAll();
  if (code < 200 || code > 299) {
    completion(AiError::fromResponse(
        code, std::string_view(body.constData(), static_cast<std::size_t>(body.size()))));
    return;
  }
  // The edition is read now: it is the one the answer is compared for.
  const auto info = readManifest(std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
                                 TolvEdition::current());
  if (!info) {
    completion(failure(kNoSegmentMessage));
    return;
  }
  completion(verdict(localCode, *info));
}

}  // namespace

std::string localVersionName(const platform::Bundle& bundle) {
  return bundle.infoString("CFBundleShortVersionString").value_or("0");
}

std::int64_t localVersionCode(const platform::Bundle& bundle) {
  // A build without a readable number counts as 0, so a manifest with code 1 or higher is newer
  // than it.
  return parseDecimalInteger(bundle.infoString("CFBundleVersion").value_or("0")).value_or(0);
}

void check(const ImeSettings& settings, std::string_view baseURL, std::int64_t localCode,
           QNetworkAccessManager& session, Completion completion) {
  if (settings.get(SettingsKey::offlineMode)) {
    completion(AiError::keyed("offline.blocked"));
    return;
  }
  const auto url = serviceRequestAddress(baseURL, kManifestPath);
  if (!url) {
    completion(failure(kBadAddressMessage));
    return;
  }
  QNetworkRequest request(*url);
  setUiLanguage(request);
  // Qt measures this as time without any bytes transferred, so a slow download that keeps moving
  // is not cut off.
  request.setTransferTimeout(static_cast<int>(kTimeout.count()));
  // A cached manifest could hide a newer build.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  auto* reply = session.get(request);
  // The reply is also the context object, so the handler is disconnected when the reply it points
  // to is destroyed.
  QObject::connect(reply, &QNetworkReply::finished, reply,
                   [reply, localCode, completion = std::move(completion)] {
                     // The reply is still emitting its signal here; deletion waits for the event
                     // loop, which lets finish read it.
                     reply->deleteLater();
                     finish(*reply, localCode, completion);
                   });
}

}  // namespace tolv::core::UpdateChecker
