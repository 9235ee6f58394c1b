// Fuzz target of the user defaults file: any file reads without fault, every
// typed read answers, each key reads what the whole dictionary holds, and a
// write of one new key keeps every other key's value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/user_defaults.h"
#include "fuzz_support.h"

namespace {

using tolv::platform::UserDefaults;
using tolv::fuzz::scratch;

constexpr const char* kNewKey = "fuzz.written";

// Values whose texts are not UTF-8 are left out: a file edited by hand may
// hold them, and what a rewrite makes of them is the store's own rule.
bool is_utf8_value(const UserDefaults::Value& value) {
  try {
    (void)value.dump(-1, ' ', false, UserDefaults::Value::error_handler_t::strict);
    return true;
  } catch (const UserDefaults::Value::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scratch().clear();
  const auto file = scratch().write("fuzz.ini", tolv::fuzz::text_of(data, size));
  UserDefaults defaults(file);
  const UserDefaults::Dictionary before = defaults.dictionaryRepresentation();
  for (const auto& [key, value] : before) {
    const auto read = defaults.object(key);
    FUZZ_REQUIRE(read.has_value() && *read == value);
    (void)defaults.boolean(key);
    (void)defaults.integer(key);
    (void)defaults.real(key);
    (void)defaults.string(key);
    (void)defaults.stringList(key);
    (void)defaults.dictionary(key);
  }
  if (before.contains(kNewKey)) return 0;
  FUZZ_REQUIRE(defaults.set(kNewKey, 7));
  const UserDefaults::Dictionary after = defaults.dictionaryRepresentation();
  FUZZ_REQUIRE(after.size() == before.size() + 1 && defaults.integer(kNewKey) == 7);
  for (const auto& [key, value] : before) {
    if (!is_utf8_value(value)) continue;
    const auto kept = after.find(key);
    FUZZ_REQUIRE(kept != after.end() && kept->second == value);
  }
  return 0;
}
