#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::core {

// Calls `body(array, count)` with the texts as an array of NUL-terminated
// UTF-8 strings, as the engine's list arguments take them, and returns what
// the body returns. A text holding NUL ends at its first NUL. The array is
// never null, also for an empty list, and lives only during the call; the
// copies are freed however the body ends.
template <class Body>
decltype(auto) withNativeStrings(std::span<const std::string> texts, Body&& body) {
  std::vector<std::string> copies;
  copies.reserve(texts.size());
  for (const std::string& text : texts) copies.emplace_back(std::string_view(text.c_str()));
  // One spare null entry, so that an empty list still has a valid base.
  std::vector<const char*> array;
  array.reserve(copies.size() + 1);
  for (const std::string& copy : copies) array.push_back(copy.c_str());
  array.push_back(nullptr);
  return body(static_cast<const char* const*>(array.data()), static_cast<std::uint64_t>(copies.size()));
}

}  // namespace tolv::core
