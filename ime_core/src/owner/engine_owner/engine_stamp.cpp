#include "owner/engine_owner/engine_stamp.h"

#include "base/random_bytes.h"

namespace ime::engine_owner {
namespace {

constexpr std::size_t kNonceBytes = 16;

}  // namespace

EngineStamp make_engine_stamp(const engine::Engine& engine, std::string_view nonce,
                              std::string_view authority, std::uint64_t generation) {
  std::string identity(nonce);
  identity += ':';
  identity += authority;
  const user_model::UserModel* user = engine.user();
  const std::uint64_t choice_revision =
      user != nullptr ? user->model().choice.model_revision : engine.runtime().choice.model_revision;
  return {std::move(identity), EngineStamp::kFormat, choice_revision, generation, engine.recall_flags()};
}

Result<std::string> owner_nonce() { return random_hex(kNonceBytes); }

}  // namespace ime::engine_owner
