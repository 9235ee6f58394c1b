#include "owner/writer_ownership/binding.h"

#include <cstdint>

#include "base/hash_le.h"
#include "text/json/json_dump.h"
#include "text/json/json_parse.h"

namespace ime::writer_ownership {
namespace {

constexpr std::string_view kWriterVersion = "w1:";

std::optional<Bytes32> parse_hex_string(const json::Value& value) {
  if (!value.is_string()) return std::nullopt;
  return digest_from_hex(value.as_string());
}

}  // namespace

std::string writer_identity(const Bytes32& installation, const Bytes32& tag) {
  return std::string(kWriterVersion) + to_hex(installation) + ":" + to_hex(tag);
}

std::optional<Bytes32> image_of(const std::optional<std::string>& bytes) {
  if (!bytes) return std::nullopt;
  return sha256(*bytes);
}

Bytes32 model_scope(const std::filesystem::path& destination, std::string_view lang) {
  const std::string& path = destination.native();
  Sha256 hasher;
  hash_le(hasher, static_cast<std::uint64_t>(path.size()));
  hasher.update(path);
  hasher.update(lang);
  return hasher.finalize();
}

std::string Checkpoint::encode() const {
  return "{\"writer\":" + json::dump_str(writer) +
         ",\"image\":" + (image ? "\"" + to_hex(*image) + "\"" : "null") + "}";
}

std::optional<Checkpoint> Checkpoint::parse(const json::Value& value, const Bytes32& installation) {
  const json::Members* members = object_exact(value, {"writer", "image"});
  if (members == nullptr) return std::nullopt;
  const json::Value& writer = *json::ObjExt::field(*members, "writer");
  const json::Value& image = *json::ObjExt::field(*members, "image");
  if (!writer.is_string()) return std::nullopt;
  const std::string prefix = std::string(kWriterVersion) + to_hex(installation) + ":";
  const std::string& text = writer.as_string();
  if (!text.starts_with(prefix) || !digest_from_hex(std::string_view(text).substr(prefix.size())))
    return std::nullopt;
  Checkpoint checkpoint{text, std::nullopt};
  if (!image.is_null()) {
    checkpoint.image = parse_hex_string(image);
    if (!checkpoint.image) return std::nullopt;
  }
  return checkpoint;
}

std::string Binding::encode() const {
  std::string out = "{\"v\":1,\"installation\":\"" + to_hex(installation) + "\",\"scope\":\"" +
                    to_hex(scope) + "\",\"phase\":";
  if (const auto* clean = std::get_if<Clean>(&phase)) {
    out += "{\"kind\":\"clean\",\"checkpoint\":" + clean->checkpoint.encode() + "}";
  } else {
    const auto& pending = std::get<Pending>(phase);
    out += "{\"kind\":\"pending\",\"before\":" + pending.before.encode() +
           ",\"after\":" + pending.after.encode() + "}";
  }
  out += "}";
  return out;
}

std::optional<Binding> Binding::parse(std::string_view bytes) {
  const std::optional<json::Value> document = json::parse(bytes);
  if (!document) return std::nullopt;
  const json::Members* members = object_exact(*document, {"v", "installation", "scope", "phase"});
  if (members == nullptr) return std::nullopt;
  const json::Value& version = *json::ObjExt::field(*members, "v");
  if (!version.is_number() || version.as_number() != 1) return std::nullopt;
  const std::optional<Bytes32> installation =
      parse_hex_string(*json::ObjExt::field(*members, "installation"));
  const std::optional<Bytes32> scope = parse_hex_string(*json::ObjExt::field(*members, "scope"));
  if (!installation || !scope) return std::nullopt;

  const json::Value& phase = *json::ObjExt::field(*members, "phase");
  if (!phase.is_object()) return std::nullopt;
  const json::Value* kind = json::ObjExt::field(phase.as_object(), "kind");
  if (kind == nullptr || !kind->is_string()) return std::nullopt;
  Binding binding{Clean{}, *installation, *scope};
  if (kind->as_string() == "pending") {
    const json::Members* fields = object_exact(phase, {"kind", "before", "after"});
    if (fields == nullptr) return std::nullopt;
    auto before = Checkpoint::parse(*json::ObjExt::field(*fields, "before"), *installation);
    auto after = Checkpoint::parse(*json::ObjExt::field(*fields, "after"), *installation);
    if (!before || !after) return std::nullopt;
    binding.phase = Pending{std::move(*before), std::move(*after)};
  } else if (kind->as_string() == "clean") {
    const json::Members* fields = object_exact(phase, {"kind", "checkpoint"});
    if (fields == nullptr) return std::nullopt;
    auto checkpoint = Checkpoint::parse(*json::ObjExt::field(*fields, "checkpoint"), *installation);
    if (!checkpoint) return std::nullopt;
    binding.phase = Clean{std::move(*checkpoint)};
  } else {
    return std::nullopt;
  }
  return binding;
}

const json::Members* object_exact(const json::Value& value, std::initializer_list<std::string_view> keys) {
  if (!value.is_object()) return nullptr;
  const json::Members& members = value.as_object();
  // The reader refuses repeated keys, so equal counts and every key present
  // mean exactly these keys.
  if (members.size() != keys.size()) return nullptr;
  for (const std::string_view key : keys) {
    if (json::ObjExt::field(members, key) == nullptr) return nullptr;
  }
  return &members;
}

}  // namespace ime::writer_ownership
