#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ime::json {

// The JSON string literal of `text`, quotes included. Only `"`, `\` and the
// characters below U+0020 are escaped (\n, \r, \t, otherwise \u00xx in lower
// case); everything else is copied as UTF-8.
std::string dump_str(std::string_view text);
// Appends the same literal to `out`.
void append_str(std::string& out, std::string_view text);
// Appends the decimal digits of `value` to `out`.
void append_uint(std::string& out, std::uint64_t value);

// The number as written in model files: integers below 10^16 in magnitude as
// "3.0"; anything else as `dump_plain` writes it. Callers pass finite values
// only.
std::string dump_num(double x);

// The shortest round-trip digits of a finite number in plain positional
// notation, never with an exponent and without a fraction when integral:
// 1.0 is "1", 1e-7 is "0.0000001", 2^60 is "1152921504606847000", -0.0 is
// "-0".
std::string dump_plain(double x);

// Append one flat object, entries as `"key": value` joined by ", ", in the
// map's own iteration order.
void dump_num_map(std::string& out, const std::unordered_map<std::string, double>& map);
void dump_str_map(std::string& out, const std::unordered_map<std::string, std::string>& map);

}  // namespace ime::json
