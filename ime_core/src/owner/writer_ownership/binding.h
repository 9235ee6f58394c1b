#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "owner/writer_ownership/ownership_files.h"
#include "text/json/json_value.h"

namespace ime::writer_ownership {

// "w1:" + installation + ":" + tag, both in hexadecimal: 132 bytes that tie a
// writer to the installation that minted it.
std::string writer_identity(const Bytes32& installation, const Bytes32& tag);

// SHA-256 of the file's complete bytes; nothing when there is no file.
std::optional<Bytes32> image_of(const std::optional<std::string>& bytes);

// What an ownership record is bound to: SHA-256 of the canonical model
// path's byte length (u64, little-endian), its bytes and the language code,
// so a record copied to another path or language no longer matches.
Bytes32 model_scope(const std::filesystem::path& destination, std::string_view lang);

// A model file as one writer left it.
struct Checkpoint {
  std::string writer;
  std::optional<Bytes32> image;  // absent: no model file

  // {"writer":W,"image":I}, I the image in hexadecimal or null.
  std::string encode() const;
  // Refuses a writer minted by another installation than `installation`.
  static std::optional<Checkpoint> parse(const json::Value& value, const Bytes32& installation);

  bool operator==(const Checkpoint&) const = default;
};

// The ownership record "." M ".ownership.json" of a model file M: which
// installation and model it belongs to, and either the state the file is in
// (clean) or an announced write that may or may not have happened (pending).
// ownership_record.md describes the bytes.
struct Binding {
  struct Clean {
    Checkpoint checkpoint;
    bool operator==(const Clean&) const = default;
  };
  struct Pending {
    Checkpoint before;
    Checkpoint after;
    bool operator==(const Pending&) const = default;
  };

  using Phase = std::variant<Clean, Pending>;

  Phase phase;
  Bytes32 installation{};
  Bytes32 scope{};

  std::string encode() const;
  // Nothing for any record that is not exactly of the format; the caller
  // decides what an unreadable record means.
  static std::optional<Binding> parse(std::string_view bytes);

  bool operator==(const Binding&) const = default;
};

// The members of an object that has exactly these keys, else null.
const json::Members* object_exact(const json::Value& value, std::initializer_list<std::string_view> keys);

}  // namespace ime::writer_ownership
