#pragma once

#include <optional>
#include <string_view>

#include <QNetworkRequest>
#include <QUrl>

namespace tolv::core {

// `url` when it is an absolute https address; plain http is accepted for a
// loopback host only, where nobody else can listen in and the tests run their
// servers. None for anything else.
std::optional<QUrl> acceptedServiceAddress(std::string_view url);

// `url` when it is an absolute wss address; plain ws is accepted for a
// loopback host only, as for requests. None for anything else.
std::optional<QUrl> acceptedWebSocketAddress(std::string_view url);

// The address of a request to the product's service: `base` without its
// trailing "/" characters, followed by `path`, accepted as above.
std::optional<QUrl> serviceRequestAddress(std::string_view base, std::string_view path);

// Sets the UI-language header of the current interface language, as every
// request to the service carries it (the speech-recognition connection too).
void setUiLanguage(QNetworkRequest& request);

}  // namespace tolv::core
