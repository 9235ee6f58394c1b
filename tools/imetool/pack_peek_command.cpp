// imetool pack-peek PACK: prints a pack's metadata and member table as JSON,
// without decoding any member.

#include <iostream>

#include "command.h"
#include "data/pack/pack_reader.h"
#include "text/json/json_dump.h"

namespace imetool {
namespace {

// Reads the pack's description through peek and writes one JSON object by hand, with the members
// in the order peek gives them. Nothing is printed until peek has succeeded, so a failure leaves
// no half-written JSON on standard output.
int run_pack_peek(const std::vector<std::string>& args) {
  if (args.size() != 1) return fail("usage: imetool pack-peek PACK");
  const auto meta = ime::pack::peek(args[0]);
  if (!meta) return fail("pack-peek: " + meta.error().message);
  using ime::json::dump_str;
  // The literals put no quotes around these values, because dump_str supplies them along with the
  // escaping.
  std::cout << "{\"lang\":" << dump_str(meta->lang) << ",\"version\":" << dump_str(meta->version)
            << ",\"built_at\":" << meta->built_at << ",\"members\":[";
  for (std::size_t i = 0; i < meta->members.size(); ++i) {
    const ime::pack::Member& member = meta->members[i];
    // The comma goes before each member but the first, so an empty list comes out as "[]".
    std::cout << (i > 0 ? "," : "") << "{\"name\":" << dump_str(member.name) << ",\"size\":" << member.size
              << ",\"stored\":" << member.stored << "}";
  }
  std::cout << "]}\n";
  return 0;
}

const Registration kRegistration{
    {"pack-peek", "pack-peek PACK   a language pack's metadata and members as JSON", run_pack_peek}};

}  // namespace
}  // namespace imetool
