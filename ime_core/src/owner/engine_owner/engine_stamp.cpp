#include "owner/engine_owner/engine_stamp.h"

#include "base/random_hex.h"

namespace ime::engine_owner {
namespace {

constexpr std::size_t kNonceBytes = 16;

}  // namespace

EngineStamp EngineStamp::make(std::string_view nonce, std::string_view authority,
                              std::uint64_t choice_revision, std::uint64_t generation,
                              std::uint32_t recall_flags) {
  std::string identity(nonce);
  identity += ':';
  identity += authority;
  return {std::move(identity), kFormat, choice_revision, generation, recall_flags};
}

Result<std::string> owner_nonce() { return random_hex(kNonceBytes); }

}  // namespace ime::engine_owner
