#pragma once

#include <string>

namespace ime::proof_numeric {

// The IEEE 754 bit pattern of a double as 16 lower-case hexadecimal digits,
// zero-padded: how a score that must be reproduced exactly is written.
std::string bits_hex(double value);

}  // namespace ime::proof_numeric
