// Fuzz target of language packs through the C interface: metadata and
// extraction. A pack that extracts must also give its metadata, and every
// file its manifest lists must be in the folder with the listed size and
// SHA-256; nothing may be written outside the folder, and a failed
// extraction must leave the folder as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/sha256.h"
#include "fuzz_support.h"
#include "ime_core.h"

namespace {

using tolv::fuzz::scratch;
namespace fs = std::filesystem;
using nlohmann::json;

std::optional<json> take_json(char* text) {
  if (text == nullptr) return std::nullopt;
  const std::unique_ptr<char, decltype(&ime_free_string)> owned(text, &ime_free_string);
  json value = json::parse(text, nullptr, false);
  FUZZ_REQUIRE(!value.is_discarded() && value.is_object());
  return value;
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scratch().clear();
  const fs::path pack = scratch().write("fuzz.imp", tolv::fuzz::text_of(data, size));
  const fs::path out = scratch().path() / "out";
  fs::create_directories(out);
  scratch().write("out/kept.txt", "kept");

  const auto metadata = take_json(ime_pack_metadata(pack.c_str()));
  char* manifest_text = nullptr;
  const int extracted = ime_pack_extract(pack.c_str(), out.c_str(), &manifest_text);
  const auto manifest = take_json(manifest_text);
  for (const auto& entry : fs::recursive_directory_iterator(scratch().path())) {
    FUZZ_REQUIRE(entry.path() == pack || entry.path() == out || entry.path().parent_path() == out);
  }
  if (extracted != 0) {
    FUZZ_REQUIRE(!manifest.has_value());
    FUZZ_REQUIRE(std::distance(fs::directory_iterator(out), fs::directory_iterator()) == 1);
    FUZZ_REQUIRE(file_bytes(out / "kept.txt") == "kept");
    return 0;
  }
  FUZZ_REQUIRE(manifest.has_value() && metadata.has_value());
  for (const char* key : {"lang", "version", "built_at"}) FUZZ_REQUIRE((*manifest)[key] == (*metadata)[key]);
  for (const json& file : (*manifest)["files"]) {
    const std::string name = file["name"].get<std::string>();
    FUZZ_REQUIRE(fs::path(name).filename() == name);
    const std::string bytes = file_bytes(out / name);
    FUZZ_REQUIRE(file["size"].get<std::uint64_t>() == bytes.size());
    FUZZ_REQUIRE(file["sha256"].get<std::string>() == ime::to_hex(ime::sha256(bytes)));
  }
  return 0;
}
