#pragma once

#include <cstddef>

namespace ime::testing {

// Every byte allocated through operator new since the program started.
std::size_t allocated_bytes();

}  // namespace ime::testing
