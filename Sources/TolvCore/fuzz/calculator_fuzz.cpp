// Fuzz target of the calculator, the reader of the expressions a user types.
// Besides not crashing: what the strict reading evaluates the lenient one
// evaluates alike, a rendered result whose exponent may be typed reads back
// as itself (a mantissa that rounded up to 10 as the next power), and a
// decimal's own text parses to the same decimal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "TolvCore/Session/calculator.h"
#include "TolvCore/Session/decimal38.h"
#include "fuzz_support.h"

namespace {

using namespace tolv::core;

bool rounded_up_to_ten(std::string_view text) {
  if (text.starts_with("-")) text.remove_prefix(1);
  return text.starts_with("10E");
}

// Typed exponents run from -127 to 127; results may lie beyond.
bool exponent_may_be_typed(std::string_view text) {
  const std::size_t e = text.find('E');
  if (e == std::string_view::npos) return true;
  const int exponent = std::stoi(std::string(text.substr(e + 1)));
  return exponent > -128 && exponent < 128;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tolv::fuzz::text_of(data, size);
  const Calculator::Result strict = Calculator::eval(text, true);
  const Calculator::Result lenient = Calculator::eval(text, false);
  if (const auto* value = std::get_if<Calculator::Value>(&strict)) {
    FUZZ_REQUIRE(lenient == strict);
    if (!exponent_may_be_typed(value->text)) return 0;
    const Calculator::Result again = Calculator::eval(value->text, true);
    FUZZ_REQUIRE(std::holds_alternative<Calculator::Value>(again));
    if (!rounded_up_to_ten(value->text)) FUZZ_REQUIRE(again == strict);
  }
  if (const auto parsed = Decimal38::parse(text); parsed && !parsed->isNaN()) {
    const auto reparsed = Decimal38::parse(parsed->text());
    FUZZ_REQUIRE(reparsed.has_value() && reparsed->text() == parsed->text());
  }
  return 0;
}
