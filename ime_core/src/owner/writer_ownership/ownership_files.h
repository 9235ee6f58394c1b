#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/sha256.h"
#include "data/model_storage/model_lock.h"
#include "data/model_storage/model_storage.h"

namespace ime::writer_ownership {

using model_storage::IoError;
using model_storage::IoResult;
using model_storage::IoStatus;

// Installation identities, writer tags, scopes and images: 32 bytes each,
// written as 64 lower-case hexadecimal digits (`to_hex`) and read back with
// `digest_from_hex`, which refuses upper case.
using Bytes32 = Sha256Digest;

// 32 bytes from the operating system's entropy source.
IoResult<Bytes32> random_tag();

// The writer files' names and the ownership lock live with the staged
// writes, so that the user model's own save takes the same lock.
using model_storage::acquire_lock;
using model_storage::canonical_destination;
using model_storage::OwnershipLock;
using model_storage::sibling;

// Replaces a writer file durably: staged, flushed, renamed, directory flushed.
IoStatus write_durable(const std::filesystem::path& destination, std::string_view bytes);

}  // namespace ime::writer_ownership
