// Fuzz target of the writer ownership files: the ownership record and the
// installation identity file. Besides not crashing, a record that reads
// must write back as the one canonical text of what was read, and an
// identity that reads must be exactly its digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "owner/writer_ownership/binding.h"
#include "owner/writer_ownership/installation_id.h"

namespace {

using namespace ime::writer_ownership;

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto record = Binding::parse(bytes)) {
    const std::string canonical = record->encode();
    const auto again = Binding::parse(canonical);
    require(again && *again == *record && again->encode() == canonical);
  }
  if (const auto id = parse_identity_file(bytes); id.ok()) {
    std::string_view digits = bytes;
    if (digits.ends_with('\n')) digits.remove_suffix(1);
    require(ime::to_hex(*id) == digits);
  }
  return 0;
}
