#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "owner/writer_ownership/installation_id.h"

namespace ime::engine_owner {

// The identity of one owner, shared with every query, page, trace and token
// choice it hands out: two values belong to the same owner exactly when they
// hold the same token object. `retired` is set once, by the close of a
// read-only owner, and read when work is prepared, possibly on another
// thread.
struct OwnerToken {
  explicit OwnerToken(std::string owner_nonce) : nonce(std::move(owner_nonce)) {}

  const std::string nonce;
  std::atomic<bool> retired{false};
};
using SharedOwnerToken = std::shared_ptr<OwnerToken>;

// How an owner may write its model: not at all, only in memory, or to the
// model file under this installation's identity.
struct OwnerWriter {
  enum class Kind : std::uint8_t { kReadOnly, kVolatile, kPersistent };
  Kind kind = Kind::kVolatile;
  std::optional<writer_ownership::LocalInstallationId> installation;  // persistent only
};

// The one work in flight of an owner; every record of that work carries the
// same ticket object, and checks compare tickets by identity.
struct FlightTicket {
  SharedOwnerToken owner;
  std::uint64_t sequence = 0;
  std::uint64_t begun_generation = 0;   // the owner's applied generation at begin
  std::uint64_t queued_generation = 0;  // the generation recorded with the command
};
using SharedFlightTicket = std::shared_ptr<const FlightTicket>;

}  // namespace ime::engine_owner
