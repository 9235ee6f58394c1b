#pragma once

#include <string>
#include <string_view>

#include "owner/writer_ownership/installation_id.h"
#include "user/signed_choice/actor_record.h"
#include "user/user_model/user_model.h"

namespace ime::writer_ownership {

// Every writer's signed row of a model's choice learning, by writer identity.
using ActorRows = signed_choice::WriterTable;

ActorRows actor_rows(const user_model::UserModel& model);

// What automatic learning by `writer` may do to the signed rows: every other
// writer's row stays identical; the writer's own row stays, or advances by
// exactly one revision (appearing at revision 1 when it had none).
IoStatus validate_local_update(const ActorRows& before, const ActorRows& after, std::string_view writer);

// A new writer identity of this installation that has no signed row in the
// model yet.
IoResult<std::string> mint_writer(const LocalInstallationId& installation,
                                  const user_model::UserModel& model);

}  // namespace ime::writer_ownership
