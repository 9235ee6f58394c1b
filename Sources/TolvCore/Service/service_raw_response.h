#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolv::core {

// A successful reply of a raw service call: its status, body and header
// fields as received.
struct ServiceRawResponse {
  int statusCode = 0;
  std::string data;  // empty when the reply had no body
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of the first field whose name equals `name` ignoring ASCII
  // case; which one wins among names that differ only in case is not fixed.
  std::optional<std::string> header(std::string_view name) const;
};

}  // namespace tolv::core
