// Fuzz target of the resource-pack reader. The byte sum is set right before
// the load (a mutation rarely keeps it) and the pack is loaded under the name
// it gives itself, so the checks behind them are reached. Every pack that
// loads must give, for each name of its entry table, the body of the first
// entry of that name, inside the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "arsenal/nuvesk_arsenal.h"
#include "fuzz_support.h"

namespace {

using nuvesk::ocr::nuvesk_arsenal::c_in_pack_file;
using Pack = c_in_pack_file;

std::uint32_t u32_at(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::string field(const std::uint8_t* bytes, std::size_t size) {
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(bytes, 0, size));
  return {reinterpret_cast<const char*>(bytes), end == nullptr ? size : static_cast<std::size_t>(end - bytes)};
}

void check(const Pack& pack, const std::vector<std::uint8_t>& file) {
  const std::uint32_t count = u32_at(file.data() + 4);
  std::set<std::string> seen;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* header = file.data() + Pack::kHeaderSize + Pack::kEntryHeaderSize * i;
    const std::string name = field(header + 12, Pack::kNameFieldSize);
    if (!seen.insert(name).second) continue;  // the first entry of a name counts
    const std::uint32_t size = u32_at(header);
    const std::uint32_t offset = u32_at(header + 8);
    const auto body = pack.entry(name);
    FUZZ_REQUIRE(body.has_value() && body->size() == size);
    FUZZ_REQUIRE(std::uint64_t{offset} + size <= file.size());
    FUZZ_REQUIRE(size == 0 || std::memcmp(body->data(), file.data() + offset, size) == 0);
    FUZZ_REQUIRE(pack.entry_header(name) != nullptr && pack.entry_header(name)->offset == offset);
  }
  std::vector<std::string> abilities;
  FUZZ_REQUIRE(pack.get_ability_detail(abilities) == 0);
  for (const std::string& ability : abilities) (void)pack.digest(ability);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  if (file.size() >= Pack::kHeaderSize) {
    std::uint32_t sum = 0;
    for (std::size_t i = Pack::kHeaderSize; i < file.size(); ++i) sum += file[i];
    for (int i = 0; i < 4; ++i) file[520 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  }
  const std::string name = file.size() >= Pack::kHeaderSize ? field(file.data() + 8, 384) : "m";
  for (const auto& bytes : {std::vector<std::uint8_t>(data, data + size), file}) {
    Pack pack;
    if (!bytes.empty()) {
      pack.file_buffer().allocate(bytes.size());
      std::memcpy(pack.file_buffer().data(), bytes.data(), bytes.size());
    }
    if (!pack.load(name)) {
      FUZZ_REQUIRE(!pack.entry(name).has_value());
      continue;
    }
    FUZZ_REQUIRE(pack.valid() && !pack.load(name));  // a loaded pack refuses a second load
    check(pack, bytes);
  }
  return 0;
}
