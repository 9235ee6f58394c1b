#include "owner/writer_ownership/actor_rows.h"

#include <limits>

#include "owner/writer_ownership/binding.h"

namespace ime::writer_ownership {
namespace {

// The rows without `writer`'s own.
ActorRows others(const ActorRows& rows, std::string_view writer) {
  ActorRows rest = rows;
  rest.erase(std::string(writer));
  return rest;
}

IoError retain_or_advance() {
  return model_storage::invalid_data("local actor must retain its row or advance exactly once");
}

}  // namespace

ActorRows actor_rows(const user_model::UserModel& model) {
  return model.model().choice.signed_state.actors();
}

IoStatus validate_local_update(const ActorRows& before, const ActorRows& after, std::string_view writer) {
  if (others(before, writer) != others(after, writer))
    return model_storage::invalid_data("local update changed a read-only actor");
  const auto old_row = before.find(std::string(writer));
  const auto new_row = after.find(std::string(writer));
  if (old_row == before.end()) {
    if (new_row == after.end() || new_row->second.revision == 1) return {};
    return retain_or_advance();
  }
  if (new_row != after.end() && new_row->second == old_row->second) return {};
  if (old_row->second.revision == std::numeric_limits<std::uint64_t>::max())
    return model_storage::invalid_data("local writer revision exhausted");
  if (new_row != after.end() && new_row->second.revision == old_row->second.revision + 1) return {};
  return retain_or_advance();
}

IoResult<std::string> mint_writer(const LocalInstallationId& installation,
                                  const user_model::UserModel& model) {
  const ActorRows& known = model.model().choice.signed_state.actors();
  while (true) {
    IME_TRY_ASSIGN(tag, random_tag());
    std::string writer = writer_identity(installation.id, tag);
    if (!known.contains(writer)) return writer;
  }
}

}  // namespace ime::writer_ownership
