// Fuzz target of the user defaults file: any file reads without fault, every
// typed read answers, each key reads what the whole dictionary holds, and a
// write of one new key keeps every byte of the file before it, so every other
// key keeps its value, however it was written.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/Settings/user_defaults.h"
#include "fuzz_support.h"

namespace {

using tolv::platform::UserDefaults;
using tolv::fuzz::scratch;

constexpr const char* kNewKey = "fuzz.written";

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scratch().clear();
  const std::string text(tolv::fuzz::text_of(data, size));
  const auto file = scratch().write("fuzz.ini", text);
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
  FUZZ_REQUIRE(contents(file).starts_with(text));
  for (const auto& [key, value] : before) {
    const auto kept = after.find(key);
    FUZZ_REQUIRE(kept != after.end() && kept->second == value);
  }
  return 0;
}
