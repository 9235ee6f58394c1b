#pragma once

// Builds test texts from letter names and hexadecimal code points, so cases
// read like the rules they check: text("NA A NNBSP U NA"), text("E2B3 E268").

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace ime::testing {

inline char32_t code_point_of(const std::string& token) {
  static const std::map<std::string, char32_t> kNames = [] {
    std::map<std::string, char32_t> names{{"BIRGA", 0x1800}, {"NIRUGU", 0x180A}, {"FVS1", 0x180B},
                                          {"FVS2", 0x180C},  {"FVS3", 0x180D},   {"MVS", 0x180E},
                                          {"FVS4", 0x180F},  {"NNBSP", 0x202F},  {"SPACE", 0x20},
                                          {"ZWJ", 0x200D},   {"ZWNJ", 0x200C}};
    const char* letters[] = {"A",  "E",  "I",  "O",   "U",   "OE",  "UE",  "EE",  "NA",  "ANG", "BA", "PA",
                             "QA", "GA", "MA", "LA",  "SA",  "SHA", "TA",  "DA",  "CHA", "JA",  "YA", "RA",
                             "WA", "FA", "KA", "KHA", "TSA", "ZA",  "HAA", "ZRA", "LHA", "ZHI", "CHI"};
    char32_t cp = 0x1820;
    for (const char* name : letters) names.emplace(name, cp++);
    return names;
  }();
  const auto it = kNames.find(token);
  if (it != kNames.end()) return it->second;
  std::size_t used = 0;
  const unsigned long value = std::stoul(token, &used, 16);
  if (used != token.size()) throw std::invalid_argument("bad code point: " + token);
  return static_cast<char32_t>(value);
}

// Code points named by letter names or hexadecimal values, separated by spaces.
inline std::u32string codes(std::string_view spec) {
  std::istringstream in{std::string(spec)};
  std::u32string out;
  for (std::string token; in >> token;) out.push_back(code_point_of(token));
  return out;
}

// The same as UTF-8.
inline std::string text(std::string_view spec) { return utf8::encode(codes(spec)); }

// Hexadecimal code points of a UTF-8 text, for readable failure messages.
inline std::string hex(std::string_view utf8_text) {
  std::string out;
  char buf[16];
  for (char32_t c : utf8::decode(utf8_text)) {
    std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

inline std::string hex(std::u32string_view cps) { return hex(utf8::encode(cps)); }

}  // namespace ime::testing
