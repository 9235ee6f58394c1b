/*
 * Vets the addresses that requests and WebSocket connections use, and sets the language header.
 * Both public checks share one parser and differ only in the pair of schemes they pass. A request
 * address is first joined as text and then checked whole, so the path is vetted together with the
 * base.
 */
#include "TolvCore/Foundation/service_request.h"

#include <string>

#include <QHostAddress>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Base/ui_language.h"

namespace tolv::core {
namespace {

bool isLoopback(const QString& host) {
  if (host == QStringLiteral("localhost")) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

// `url` when its scheme is `secure`, or `plain` with a loopback host.
std::optional<QUrl> accepted(std::string_view url, const QString& secure, const QString& plain) {
  const QUrl address(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
  // A relative address such as "/a" can parse as valid, so the empty host is what turns it away.
  if (!address.isValid() || address.host().isEmpty()) return std::nullopt;
  if (address.scheme() == secure) return address;
  if (address.scheme() == plain && isLoopback(address.host())) return address;
  return std::nullopt;
}

}  // namespace

std::optional<QUrl> acceptedServiceAddress(std::string_view url) {
  return accepted(url, QStringLiteral("https"), QStringLiteral("http"));
}

std::optional<QUrl> acceptedWebSocketAddress(std::string_view url) {
  return accepted(url, QStringLiteral("wss"), QStringLiteral("ws"));
}

std::optional<QUrl> serviceRequestAddress(std::string_view base, std::string_view path) {
  return acceptedServiceAddress(std::string(trimmingSuffixSlash(base)) + std::string(path));
}

void setUiLanguage(QNetworkRequest& request) {
  request.setRawHeader(QByteArray(uiLanguageHeader.data(), static_cast<qsizetype>(uiLanguageHeader.size())),
                       QByteArray::fromStdString(std::string(L10n::current().tableKey())));
}

}  // namespace tolv::core
