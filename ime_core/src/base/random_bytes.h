#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace ime {

// Fills the bytes from the operating system's random source. Fails with the
// source's own error text.
Status fill_random(std::span<std::uint8_t> bytes);

// `count` random bytes as lower-case hexadecimal, two digits a byte.
Result<std::string> random_hex(std::size_t count);

}  // namespace ime
