/*
 * Defines the output encodings and ties each to a string code through RawValues, which lets the
 * generic rawValue, fromRawValue and allCases work on them.
 */
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// The output encodings of traditional Mongolian script.
enum class MongolianEncoding { unicode, gb2010, androidLegacy, menksoft };

template <>
struct RawValues<MongolianEncoding> {
  // A code can differ from its enumerator: androidLegacy has "android", so looking up
  // "androidLegacy" finds nothing.
  static constexpr std::array<std::pair<MongolianEncoding, std::string_view>, 4> rows{{
      {MongolianEncoding::unicode, "unicode"},
      {MongolianEncoding::gb2010, "gb2010"},
      {MongolianEncoding::androidLegacy, "android"},
      {MongolianEncoding::menksoft, "menksoft"},
  }};
};

std::string displayName(MongolianEncoding encoding);
std::string_view chineseName(MongolianEncoding encoding);

}  // namespace tolv::core
