#pragma once

#include <string>
#include <string_view>

#include "TolvCore/Base/result.h"

namespace tolv::core {

// Why a resource that ships with the program could not be used.
struct ResourceError {
  std::string reason;
  bool operator==(const ResourceError&) const = default;
};

// The bytes of the resource `name` in the process bundle's "Resources"
// folder.
Result<std::string, ResourceError> readBundledResource(std::string_view name);

// A resource of the build is missing or broken: there is no fallback, so the
// program records why (system log, crash log and standard error) and stops.
[[noreturn]] void stopForBrokenResource(std::string_view name, const ResourceError& error);

// The resource `name` read and decoded by `decode` (bytes → Result of the
// value or a ResourceError), or the stop above.
template <class Decode>
auto decodeBundledResourceOrStop(std::string_view name, Decode decode) {
  const auto bytes = readBundledResource(name);
  if (!bytes) stopForBrokenResource(name, bytes.error());
  auto decoded = decode(*bytes);
  if (!decoded) stopForBrokenResource(name, decoded.error());
  return std::move(decoded).value();
}

}  // namespace tolv::core
