// imetool imlx-make [--version N] [--lang CODE] WORDS.tsv OUT.imlx: writes a
// lexicon from lines "word<TAB>count". A version-5 lexicon takes the SHA-256
// of the word list as its source identity.

#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/sha256.h"
#include "command.h"
#include "lexicon_writer.h"

namespace imetool {
namespace {

constexpr const char* kUsage = "usage: imetool imlx-make [--version N] [--lang CODE] WORDS.tsv OUT.imlx";

ime::Result<std::vector<tolv::tools::WordValue>> parse_words(const std::string& text) {
  std::vector<tolv::tools::WordValue> words;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto tab = line.find('\t');
    const std::string where = "line " + std::to_string(number) + ": ";
    if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos) {
      return ime::fail(where + "expected word<TAB>count");
    }
    std::uint32_t count = 0;
    const char* first = line.data() + tab + 1;
    const char* last = line.data() + line.size();
    const auto parsed = std::from_chars(first, last, count);
    if (first == last || parsed.ec != std::errc() || parsed.ptr != last) {
      return ime::fail(where + "count is not an unsigned 32-bit number");
    }
    words.push_back({line.substr(0, tab), count});
  }
  return words;
}

int run_imlx_make(const std::vector<std::string>& args) {
  tolv::tools::LexiconSource source;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--version" || args[i] == "--lang") && i + 1 < args.size()) {
      const std::string& value = args[++i];
      if (args[i - 1] == "--lang") {
        source.lang = value;
      } else if (value.size() != 1 || value[0] < '1' || value[0] > '5') {
        return fail("imlx-make: version must be 1 to 5");
      } else {
        source.version = static_cast<std::uint32_t>(value[0] - '0');
      }
    } else if (args[i].starts_with("--")) {
      return fail(kUsage);
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) return fail(kUsage);

  std::ifstream in(files[0], std::ios::binary);
  if (!in) return fail("imlx-make: cannot read " + files[0]);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto words = parse_words(text);
  if (!words) return fail("imlx-make: " + files[0] + ": " + words.error().message);
  source.words = std::move(*words);
  if (source.version == 5) source.source_identity = ime::sha256(text);

  if (auto written = tolv::tools::write_lexicon_file(files[1], source); !written) {
    return fail("imlx-make: " + written.error().message);
  }
  std::cout << "wrote " << files[1] << ": version " << source.version << ", " << source.words.size()
            << " words\n";
  return 0;
}

const Registration kRegistration{
    {"imlx-make",
     "imlx-make [--version N] [--lang CODE] WORDS.tsv OUT.imlx   lexicon from word<TAB>count lines",
     run_imlx_make}};

}  // namespace
}  // namespace imetool
