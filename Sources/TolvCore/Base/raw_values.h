#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace tolv::core {

// The string codes of an enumeration, one row per case in declaration order.
// Specialise with `static constexpr std::array<std::pair<E, std::string_view>, N> rows`.
template <class E>
struct RawValues;

template <class E>
constexpr std::string_view rawValue(E value) {
  for (const auto& [candidate, code] : RawValues<E>::rows) {
    if (candidate == value) return code;
  }
  return {};
}

// The case whose code equals `code` exactly (case-sensitive), if any.
template <class E>
constexpr std::optional<E> fromRawValue(std::string_view code) {
  for (const auto& [candidate, candidateCode] : RawValues<E>::rows) {
    if (candidateCode == code) return candidate;
  }
  return std::nullopt;
}

// Every case in declaration order.
template <class E>
constexpr auto allCases() {
  constexpr auto& rows = RawValues<E>::rows;
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<E, sizeof...(I)>{rows[I].first...};
  }(std::make_index_sequence<rows.size()>());
}

}  // namespace tolv::core
