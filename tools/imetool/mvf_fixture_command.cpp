// imetool mvf-fixture [--lines N] [--seed S] DIR: writes a generated
// traditional Mongolian folder (lexicon and transliteration table) for the
// transliteration builds and caches.

#include <charconv>
#include <iostream>

#include "command.h"
#include "mvf_fixture.h"

namespace imetool {
namespace {

// Options fill in a fixture description, whose own defaults stand for what is not given, and
// exactly one folder must remain. Options and folder may come in any order, and a repeated option
// keeps its last value. The writer's counts make up the closing line.
constexpr const char* kUsage = "usage: imetool mvf-fixture [--lines N] [--seed S] DIR";

template <class T>
bool parse_number(const std::string& text, T& value) {
  // from_chars stops at the first character it cannot use, so the end is checked too: "12x" stops
  // at "x" and is refused. Empty text and numbers too large for T fail through ec.
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

int run_mvf_fixture(const std::vector<std::string>& args) {
  tolv::tools::MvfFixture fixture;
  std::vector<std::string> dirs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An option in last place has no value, so it falls through to the "--" branch and gets the
    // usage line.
    if (args[i] == "--lines" && i + 1 < args.size()) {
      if (!parse_number(args[++i], fixture.translit_lines)) return fail(kUsage);
    } else if (args[i] == "--seed" && i + 1 < args.size()) {
      if (!parse_number(args[++i], fixture.seed)) return fail(kUsage);
    } else if (args[i].starts_with("--")) {
      return fail(kUsage);
    } else {
      dirs.push_back(args[i]);
    }
  }
  if (dirs.size() != 1) return fail(kUsage);
  const auto size = tolv::tools::write_mvf_fixture(dirs[0], fixture);
  if (!size) return fail("mvf-fixture: " + size.error().message);
  std::cout << "wrote " << dirs[0] << ": " << size->words << " words, " << size->phrases << " phrases, "
            << size->lines << " transliteration lines\n";
  return 0;
}

const Registration kRegistration{
    {"mvf-fixture", "mvf-fixture [--lines N] [--seed S] DIR   write a generated mvf folder with its table",
     run_mvf_fixture}};

}  // namespace
}  // namespace imetool
