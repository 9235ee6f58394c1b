#pragma once

// Texts written as hexadecimal code points on the command line, so any
// Mongolian or Menksoft example can be typed and checked as plain ASCII.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imetool {

// Reads code points such as "1828 1820" or "U+1828,U+1820" from the arguments
// and returns the UTF-8 text; none when a piece is not a code point.
std::optional<std::string> parse_code_points(const std::vector<std::string>& args);

// Writes a UTF-8 text as upper-case hexadecimal code points separated by
// spaces.
std::string format_code_points(std::string_view utf8_text);

// Prints the Latin key codes of every word of a phrase, one line per word;
// returns the exit code.
int print_latin_codes(std::string_view phrase);

}  // namespace imetool
