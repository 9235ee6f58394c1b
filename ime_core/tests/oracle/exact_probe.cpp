// Answers conversion requests line by line on standard input, so that an
// independent implementation (exact_numbers_oracle.py) can check the results.
//
// Requests and answers (doubles travel as 16 hex digits of their bits):
//   json_number TEXT        -> BITS | fail      (TEXT parsed as a JSON document)
//   dump_num BITS           -> TEXT
//   dyadic_to_f64 UNITS     -> BITS | nonfinite (UNITS in decimal)
//   dyadic_from_f64 BITS    -> UNITS COEFFICIENT EXPONENT ROUNDTRIP
//   rat_rn N D              -> BITS | outside
//   rat_from_f64 BITS       -> N D

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "learning/choice_projection/rat.h"
#include "text/json/json_dump.h"
#include "text/json/json_parse.h"
#include "user/signed_choice/dyadic.h"

namespace {

std::string hex_bits(double x) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016" PRIx64, std::bit_cast<std::uint64_t>(x));
  return buffer;
}

double from_hex_bits(const std::string& text) {
  return std::bit_cast<double>(std::stoull(text, nullptr, 16));
}

std::string answer(const std::string& line) {
  std::istringstream in(line);
  std::string request;
  in >> request;
  if (request == "json_number") {
    const auto value = ime::json::parse(line.substr(request.size() + 1));
    if (!value || !value->is_number()) return "fail";
    return hex_bits(value->as_number());
  }
  if (request == "dump_num") {
    std::string bits;
    in >> bits;
    return ime::json::dump_num(from_hex_bits(bits));
  }
  if (request == "dyadic_to_f64") {
    std::string units;
    in >> units;
    const auto result = ime::signed_choice::Dyadic(mpz_class(units, 10)).to_f64();
    return result ? hex_bits(*result) : "nonfinite";
  }
  if (request == "dyadic_from_f64") {
    std::string bits;
    in >> bits;
    const auto dyadic = ime::signed_choice::Dyadic::from_f64(from_hex_bits(bits));
    const auto parts = dyadic.canonical_parts();
    const auto back = ime::signed_choice::Dyadic::from_canonical_parts(parts.coefficient, parts.exponent);
    const bool round_trip = back && *back == dyadic;
    return dyadic.units().get_str() + " " + parts.coefficient + " " + std::to_string(parts.exponent) + " " +
           (round_trip ? "same" : "different");
  }
  if (request == "rat_rn") {
    std::string n;
    std::string d;
    in >> n >> d;
    const auto result = ime::choice_projection::Rat::make(mpz_class(n, 10), mpz_class(d, 10)).rn();
    return result ? hex_bits(*result) : "outside";
  }
  if (request == "rat_from_f64") {
    std::string bits;
    in >> bits;
    const auto rat = ime::choice_projection::Rat::from_f64(from_hex_bits(bits));
    return rat ? rat->n().get_str() + " " + rat->d().get_str() : "fail";
  }
  return "unknown request";
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) std::cout << answer(line) << '\n';
  return 0;
}
