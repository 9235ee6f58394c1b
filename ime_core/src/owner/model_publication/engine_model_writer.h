#pragma once

#include <string>
#include <variant>

#include "engine/engine/engine.h"
#include "owner/model_publication/engine_publication.h"
#include "owner/writer_ownership/writer_transaction.h"

namespace ime::model_publication {

using writer_ownership::WriterPurpose;

// Both models have no file or the same file, and the same language,
// incognito and case-folding switches and block lists.
bool same_attachment(const user_model::UserModel& a, const user_model::UserModel& b);

// The way every change of a user model reaches the live engine: the change
// is applied to `candidate()`, a copy of the engine as it was queried, then
// prepared, published and finished (engine_publication.h). A persistent
// writer holds a writer lease and writes the model file; a volatile one
// serves models without a file and incognito models, and writes nothing.
class EngineModelWriter {
 public:
  // The candidate's model starts from the lease's snapshot, the model as
  // found on disk.
  static IoResult<EngineModelWriter> persistent(const engine::Engine& query,
                                                writer_ownership::WriterTransaction transaction);
  // `identity` names the writer: nonempty, without NUL.
  static IoResult<EngineModelWriter> volatile_writer(const engine::Engine& query, std::string identity);

  const engine::Engine& query() const { return query_; }
  engine::Engine& candidate() { return candidate_; }
  // The lease's writer, or the volatile identity.
  const std::string& writer_identity() const;

  // Snapshots and re-decodes the candidate's model and, for a persistent
  // writer, stages it and announces it in the ownership record. The
  // candidate's model becomes the re-decoded one.
  IoResult<PreparedEnginePublication> prepare(WriterPurpose purpose) &&;

 private:
  using Storage = std::variant<writer_ownership::WriterTransaction, std::string>;

  EngineModelWriter(Storage storage, engine::Engine query, engine::Engine candidate)
      : storage_(std::move(storage)), query_(std::move(query)), candidate_(std::move(candidate)) {}

  Storage storage_;
  engine::Engine query_;
  engine::Engine candidate_;
};

}  // namespace ime::model_publication
