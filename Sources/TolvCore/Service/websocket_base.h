#pragma once

#include <string>
#include <string_view>

namespace tolv::core {

// The service base URL as a websocket origin: trailing "/" removed, "https://"
// becomes "wss://" and "http://" becomes "ws://" (case-sensitive); any other
// beginning is kept.
std::string websocketBase(std::string_view baseURL);

}  // namespace tolv::core
