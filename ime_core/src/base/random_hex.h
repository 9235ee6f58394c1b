#pragma once

#include <cstddef>
#include <string>

#include "base/result.h"

namespace ime {

// `count` bytes from the operating system's random source, as lower-case
// hexadecimal (two digits a byte). Fails with the source's own error text.
Result<std::string> random_hex(std::size_t count);

}  // namespace ime
