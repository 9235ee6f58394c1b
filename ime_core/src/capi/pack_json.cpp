#include "capi/pack_json.h"

#include "text/json/json_dump.h"

namespace ime::capi {
namespace {

void append_metadata_fields(std::string& out, const pack::PackMeta& meta) {
  out += "\"lang\":";
  out += json::dump_str(meta.lang);
  out += ",\"version\":";
  out += json::dump_str(meta.version);
  out += ",\"built_at\":";
  out += std::to_string(meta.built_at);
}

}  // namespace

std::string pack_metadata_json(const pack::PackMeta& meta) {
  std::string out = "{";
  append_metadata_fields(out, meta);
  out += '}';
  return out;
}

std::string pack_manifest_json(const pack::PackMeta& meta, std::span<const pack::InstalledFile> files) {
  std::string out = "{";
  append_metadata_fields(out, meta);
  out += ",\"files\":[";
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"name\":";
    out += json::dump_str(files[i].name);
    out += ",\"size\":";
    out += std::to_string(files[i].size);
    out += ",\"sha256\":";
    out += json::dump_str(files[i].sha256);
    out += '}';
  }
  out += "]}";
  return out;
}

}  // namespace ime::capi
