#pragma once

#include <filesystem>
#include <string_view>

#include "owner/writer_ownership/ownership_files.h"

namespace ime::writer_ownership {

// The identity an identity file holds: 64 lower-case hexadecimal digits,
// optionally followed by one line feed.
IoResult<Bytes32> parse_identity_file(std::string_view bytes);

// The identity of this installation of the engine: 32 random bytes kept in
// a file of their own, created once. Every writer identity and ownership
// record names it, so a record written by another installation is foreign.
struct LocalInstallationId {
  std::filesystem::path path;  // canonical path of the identity file
  Bytes32 id{};

  // Reads the identity file, or creates it when missing, under the identity
  // lock "." F ".lock", so concurrent first starts agree on one identity.
  // The file holds the 64 hexadecimal digits and one line feed; the digits
  // alone are accepted too.
  static IoResult<LocalInstallationId> load_or_create(const std::filesystem::path& path);
};

}  // namespace ime::writer_ownership
