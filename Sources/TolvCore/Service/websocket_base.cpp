/*
 * Swaps the scheme prefix of a slash-trimmed URL; host, port and path stay.
 */
#include "TolvCore/Service/websocket_base.h"

#include "TolvCore/Base/text_trimming.h"

namespace tolv::core {

std::string websocketBase(std::string_view baseURL) {
  std::string url(trimmingSuffixSlash(baseURL));
  if (url.starts_with("https://")) {
    url.replace(0, 8, "wss://");
  } else if (url.starts_with("http://")) {
    url.replace(0, 7, "ws://");
  }
  return url;
}

}  // namespace tolv::core
