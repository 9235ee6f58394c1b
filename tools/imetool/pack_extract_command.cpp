// imetool pack-extract PACK DIR: extracts a language pack through the C
// function the installer calls and prints the manifest it returns.

#include <iostream>

#include "command.h"
#include "ime_core.h"

namespace imetool {
namespace {

int run_pack_extract(const std::vector<std::string>& args) {
  if (args.size() != 2) return fail("usage: imetool pack-extract PACK DIR");
  char* manifest = nullptr;
  if (ime_pack_extract(args[0].c_str(), args[1].c_str(), &manifest) != 0) {
    const char* reason = ime_last_error();
    return fail(std::string("pack-extract: ") + (reason != nullptr ? reason : "unknown failure"));
  }
  std::cout << manifest << '\n';
  ime_free_string(manifest);
  return 0;
}

const Registration kRegistration{
    {"pack-extract", "pack-extract PACK DIR   writes the members into DIR, prints the manifest", run_pack_extract}};

}  // namespace
}  // namespace imetool
