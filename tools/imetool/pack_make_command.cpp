// imetool pack-make [--built-at N] OUT.imp LANG VERSION FILE...: writes a
// language pack holding each file, compressed, under its file name. A test
// writer: nothing in the product writes packs.

#include <charconv>
#include <ctime>
#include <fstream>
#include <iostream>

#include "command.h"
#include "imp_writer.h"

namespace imetool {
namespace {

// Sorts the arguments into the build time and the positional ones, loads each input file whole
// into memory as a compressed member, and writes the pack in one call at the end. Since all files
// are read before that call, an unreadable input stops the command before the output is begun.
// Members keep the order of the command line.
constexpr const char* kUsage = "usage: imetool pack-make [--built-at N] OUT.imp LANG VERSION FILE...";

int run_pack_make(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  // The current time holds unless --built-at replaces it; a given number lets the same inputs
  // carry the same build time again.
  std::uint64_t built_at = static_cast<std::uint64_t>(std::time(nullptr));
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--built-at" && i + 1 < args.size()) {
      const std::string& value = args[++i];
      const auto parsed = std::from_chars(value.data(), value.data() + value.size(), built_at);
      // Refuses empty text, a minus sign, trailing characters as in "12a", and numbers past 64
      // bits.
      if (value.empty() || parsed.ec != std::errc() || parsed.ptr != value.data() + value.size()) {
        return fail("pack-make: --built-at needs an unsigned 64-bit number");
      }
    } else if (args[i].starts_with("--")) {
      return fail(kUsage);
    } else {
      positional.push_back(args[i]);
    }
  }
  // The least is output, language, version and one file, which is why the files start at index 3.
  if (positional.size() < 4) return fail(kUsage);

  tolv::tools::ImpSource source;
  source.lang = positional[1];
  source.version = positional[2];
  source.built_at = built_at;
  for (std::size_t i = 3; i < positional.size(); ++i) {
    const std::filesystem::path file = positional[i];
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("pack-make: cannot read " + file.string());
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return fail("pack-make: cannot read " + file.string());
    // Folders are dropped from the member name: "data/x.bin" is stored as "x.bin".
    source.members.push_back(tolv::tools::compressed_member(file.filename().string(), bytes));
  }
  if (auto written = tolv::tools::write_imp_file(positional[0], source); !written) {
    return fail("pack-make: " + written.error().message);
  }
  std::cout << "wrote " << positional[0] << ": " << source.members.size() << " members\n";
  return 0;
}

const Registration kRegistration{
    {"pack-make", "pack-make [--built-at N] OUT.imp LANG VERSION FILE...   language pack of the files", run_pack_make}};

}  // namespace
}  // namespace imetool
