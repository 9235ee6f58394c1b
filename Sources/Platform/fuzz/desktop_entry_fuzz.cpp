// Fuzz target of desktop files: any text parses without fault, the programs
// found are plain file names, once each, and groups after the application's
// own entry never change what is read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Desktop/desktop_entry.h"
#include "fuzz_support.h"

using tolv::platform::parseDesktopEntry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(tolv::fuzz::text_of(data, size));
  const std::vector<std::string> languages{"zh-CN", "en"};
  const auto entry = parseDesktopEntry(text, languages);
  const auto withAction =
      parseDesktopEntry(text + "\n[Desktop Action other]\nName=other\nExec=/bin/other\n", languages);
  FUZZ_REQUIRE(entry == withAction);
  if (!entry) return 0;
  for (const auto& program : entry->programs) {
    FUZZ_REQUIRE(!program.empty() && program != "env");
    FUZZ_REQUIRE(program.find('/') == std::string::npos);
    FUZZ_REQUIRE(std::count(entry->programs.begin(), entry->programs.end(), program) == 1);
  }
  return 0;
}
