#pragma once

#include <optional>
#include <string>

#include "engine/engine/engine.h"
#include "owner/engine_owner/owner_error.h"
#include "owner/writer_ownership/file_stamp.h"

namespace ime::engine_owner {

// What a reader found in its model's file.
struct PublishedRead {
  std::optional<writer_ownership::CleanDiskStamp> stamp;  // only when the file held still while read
  std::optional<std::string> text;                        // the file's snapshot; none without a file
  bool replaced = false;                                  // the file published other values
};

// Brings the engine's model, which must have a file, up to that file as a
// reader: the file is stamped before and after the read, and its model
// replaces the engine's when it publishes other values. Storage on a read
// failure.
Result<PublishedRead, OwnerError> read_published(engine::Engine& engine);

}  // namespace ime::engine_owner
