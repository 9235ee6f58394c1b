#include "TolvCore/Foundation/service_request.h"

#include <string>

#include <QHostAddress>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/ui_language.h"

namespace tolv::core {
namespace {

bool isLoopback(const QString& host) {
  if (host == QStringLiteral("localhost")) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

}  // namespace

std::optional<QUrl> serviceRequestAddress(std::string_view base, std::string_view path) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  const QUrl url(QString::fromStdString(std::string(base) + std::string(path)), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  if (url.scheme() == QStringLiteral("https")) return url;
  if (url.scheme() == QStringLiteral("http") && isLoopback(url.host())) return url;
  return std::nullopt;
}

QNetworkRequest serviceRequest(const QUrl& address, std::chrono::milliseconds timeout) {
  QNetworkRequest request(address);
  request.setRawHeader(QByteArray(uiLanguageHeader.data(), static_cast<qsizetype>(uiLanguageHeader.size())),
                       QByteArray::fromStdString(std::string(L10n::current().tableKey())));
  request.setTransferTimeout(static_cast<int>(timeout.count()));
  return request;
}

}  // namespace tolv::core
