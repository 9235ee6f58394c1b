// Fuzz target of exact rationals read from base-16 text. The input is split
// at its first '/' into numerator and denominator text, read under a budget
// of 4096 bits. Besides not crashing: plain digits of either case must be
// read as GMP reads them, anything else refused with its text, and an
// accepted value must be in normal form and read back equal from its JSON.
#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/rational.h"

namespace {

using ime::zh_prediction::numeric::Arithmetic;
using ime::zh_prediction::numeric::ExactStats;
using ime::zh_prediction::numeric::Rational;

void require(bool condition) {
  if (!condition) std::abort();
}

bool plain_hex(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

std::string member(std::string_view json, std::string_view name) {
  const std::size_t start = json.find(name) + name.size() + 3;
  return std::string(json.substr(start, json.find('"', start) - start));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t slash = input.find('/');
  const std::string_view numerator = input.substr(0, slash);
  const std::string_view denominator =
      slash == std::string_view::npos ? std::string_view() : input.substr(slash + 1);

  ExactStats stats;
  stats.max_bits_limit = 4096;
  Arithmetic arithmetic(stats, nullptr);
  const auto read = Rational::from_hex(numerator, denominator, arithmetic);
  const bool fits = std::max(numerator.size(), denominator.size()) * 4 <= 4096;
  if (!read.ok()) {
    const std::string& error = read.error().message;
    if (!fits) {
      require(error == "budget_exceeded_exact_bits");
    } else if (!plain_hex(numerator)) {
      require(error == "invalid_exact_numerator");
    } else if (!plain_hex(denominator)) {
      require(error == "invalid_exact_denominator");
    } else {
      require(error == "exact_zero_denominator" && mpz_class(std::string(denominator), 16) == 0);
    }
    return 0;
  }
  require(fits && plain_hex(numerator) && plain_hex(denominator));
  mpq_class expected(mpz_class(std::string(numerator), 16), mpz_class(std::string(denominator), 16));
  expected.canonicalize();
  require(read->numerator() == expected.get_num() && read->denominator() == expected.get_den());

  const std::string json = read->json();
  const auto again =
      Rational::from_hex(member(json, "numerator_hex"), member(json, "denominator_hex"), arithmetic);
  require(again.ok() && *again == *read);
  return 0;
}
