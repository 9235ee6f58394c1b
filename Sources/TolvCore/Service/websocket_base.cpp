#include "TolvCore/Service/websocket_base.h"

namespace tolv::core {

std::string websocketBase(std::string_view baseURL) {
  while (!baseURL.empty() && baseURL.back() == '/') baseURL.remove_suffix(1);
  std::string url(baseURL);
  if (url.starts_with("https://")) {
    url.replace(0, 8, "wss://");
  } else if (url.starts_with("http://")) {
    url.replace(0, 7, "ws://");
  }
  return url;
}

}  // namespace tolv::core
