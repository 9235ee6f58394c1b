/*
 * Builds JSON text by appending to strings. Whole numbers of moderate size are printed directly,
 * while other numbers go through dump_plain, which rearranges the digits of scientific notation.
 * The two map writers share one template and differ only in how a value is written.
 */
#include "text/json/json_dump.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ime::json {

std::string dump_str(std::string_view text) {
  std::string out;
  append_str(out, text);
  return out;
}

void append_str(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + text.size() + 2);
  out.push_back('"');
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the
    // control-character test without this conversion.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void append_uint(std::string& out, std::uint64_t value) {
  // The largest 64-bit value, 18446744073709551615, has exactly 20 digits, and to_chars writes no
  // terminator.
  char buffer[20];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string dump_num(double x) {
  // Negative zero passes this test too and becomes "-0.0".
  if (std::fabs(x) < 1e16 && x - std::trunc(x) == 0.0) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 0);
    return std::string(buffer, result.ptr) + ".0";
  }
  return dump_plain(x);
}

std::string dump_plain(double x) {
  // Shortest significant digits first, then laid out in fixed notation with
  // zeros (not the exact digits) beyond them.
  char buffer[64];
  // Needs a finite x, since infinity and NaN print without the exponent that the parsing below
  // looks for.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e_pos = text.find('e');
  const bool negative = text.front() == '-';
  std::string digits;
  for (const char c : text.substr(negative ? 1 : 0, e_pos - (negative ? 1 : 0))) {
    if (c != '.') digits.push_back(c);
  }
  const int exponent = std::atoi(std::string(text.substr(e_pos + 1)).c_str());
  const int point = exponent + 1;  // digits before the decimal point
  std::string out = negative ? "-" : "";
  // The three layouts by example: 0.0015 has digits "15" and point -2, giving "0.", two zeros and
  // the digits; 300 has digit "3" and point 3, so two zeros follow; 12.5 has digits "125" and
  // point 2, so the dot falls inside them.
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

namespace {

template <class Map, class WriteValue>
void dump_map(std::string& out, const Map& map, WriteValue write_value) {
  out.push_back('{');
  bool first = true;
  for (const auto& [key, value] : map) {
    // The separator goes before each entry but the first, so an empty map gives "{}".
    if (!first) out += ", ";
    first = false;
    out += dump_str(key);
    out += ": ";
    out += write_value(value);
  }
  out.push_back('}');
}

}  // namespace

void dump_num_map(std::string& out, const std::unordered_map<std::string, double>& map) {
  dump_map(out, map, [](double value) { return dump_num(value); });
}

void dump_str_map(std::string& out, const std::unordered_map<std::string, std::string>& map) {
  dump_map(out, map, [](const std::string& value) { return dump_str(value); });
}

}  // namespace ime::json
