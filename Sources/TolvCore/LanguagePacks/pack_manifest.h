#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/result.h"

namespace tolv::core {

// The language packs shipped with the application and their installation into
// the packs folder. Static operations only: everything the installer knows
// lives in the file system.
namespace PackInstaller {

// Why a pack's metadata or manifest JSON did not decode.
struct DecodeError {
  std::string description;
};

// The identity of a pack, as the engine reads it from a pack file's header.
struct Metadata {
  std::string lang;  // language code
  std::string version;
  std::int64_t builtAt = 0;  // only its order matters: larger is newer

  // {"lang": text, "version": text, "built_at": integer}, other keys ignored.
  static Result<Metadata, DecodeError> decode(std::string_view json);

  bool operator==(const Metadata&) const = default;
};

// The record of an installed pack, ".installed.json" in its pack directory
// (see pack_manifest.md).
struct Manifest {
  struct File {
    std::string name;  // one path component inside the pack directory
    std::int64_t size = 0;
    std::string sha256;  // 64 lower-case hex digits, as the engine's extraction reports it

    bool operator==(const File&) const = default;
  };

  std::string lang;
  std::string version;
  std::int64_t builtAt = 0;
  std::vector<File> files;  // in the order the extraction wrote them
  // Of the whole pack file the directory was installed from; always written
  // by the installer, absent in records from elsewhere.
  std::optional<std::string> bundledArchiveSha256;

  Metadata metadata() const { return {lang, version, builtAt}; }

  // Reads the extraction's answer as well as the file: keys in any order,
  // unknown keys ignored, a missing key or a value of another type refused.
  static Result<Manifest, DecodeError> decode(std::string_view json);
  // Compact JSON, keys in field order; "bundled_archive_sha256" only when set.
  // None only when a text is not UTF-8.
  std::optional<std::string> encode() const;

  bool operator==(const Manifest&) const = default;
};

// Exactly 64 bytes, each of "0"-"9" or "a"-"f": the form every digest of the
// installer takes. Upper-case digits do not pass.
bool isSHA256(std::string_view text);

}  // namespace PackInstaller

}  // namespace tolv::core
