/*
 * Finds a reply header by scanning the fields in stored order and returns a copy of its value.
 */
#include "TolvCore/Service/service_raw_response.h"

#include "TolvCore/Base/ascii_case.h"

namespace tolv::core {

std::optional<std::string> ServiceRawResponse::header(std::string_view name) const {
  for (const auto& [field, value] : headers) {
    if (asciiEqualsIgnoringCase(field, name)) return value;
  }
  return std::nullopt;
}

}  // namespace tolv::core
