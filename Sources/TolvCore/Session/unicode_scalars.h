#pragma once

#include <string>
#include <string_view>

namespace tolv::core {

// UTF-8 text as Unicode scalars and back; ill-formed bytes read as U+FFFD.
std::u32string toScalars(std::string_view text);
std::string toUtf8(std::u32string_view scalars);

}  // namespace tolv::core
