#pragma once

#include <string>
#include <string_view>

namespace tolv::core {

// True when `bytes` are well-formed UTF-8 (the empty text included).
bool isValidUtf8(std::string_view bytes);

// `bytes` read as UTF-8, each ill-formed sequence (its maximal well-formed
// prefix, or one byte) replaced by one U+FFFD; well-formed text, a leading
// byte-order mark included, comes back unchanged.
std::string utf8Repairing(std::string_view bytes);

}  // namespace tolv::core
