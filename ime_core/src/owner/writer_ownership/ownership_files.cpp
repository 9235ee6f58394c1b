/*
 * Supplies random 32-byte values and durable file replacement, both reporting failure through the
 * model-storage result types.
 */
#include "owner/writer_ownership/ownership_files.h"

#include "base/random_bytes.h"

namespace ime::writer_ownership {

namespace fs = std::filesystem;

IoResult<Bytes32> random_tag() {
  Bytes32 bytes{};
  if (auto filled = fill_random(bytes); !filled) return model_storage::other_error(filled.error().message);
  return bytes;
}

IoStatus write_durable(const fs::path& destination, std::string_view bytes) {
  IME_TRY_ASSIGN(prepared, model_storage::PreparedModelWrite::prepare(destination, bytes));
  // Each step consumes the result of the one before, so an error skips the rest.
  IME_TRY_ASSIGN(committed, std::move(prepared).commit());
  return std::move(committed).finish_durability();
}

}  // namespace ime::writer_ownership
