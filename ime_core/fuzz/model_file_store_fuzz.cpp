// Fuzz target of the model file store's import through the C interface: the
// bytes are a snapshot from outside. An import that fails must leave the
// model file byte for byte as it was; one that commits must leave a file
// whose snapshot the store reads back and imports again. A conditional
// import over an existing file never changes it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "ime_core.h"

namespace {

namespace fs = std::filesystem;
using tolv::fuzz::scratch;

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The model file's text as the store reads it; empty when there is none.
std::string stored(const ImeModelFileStore* store) {
  char* text = nullptr;
  const int32_t code = ime_model_file_store_snapshot(store, &text);
  FUZZ_REQUIRE(code == 0 || code == 1);
  std::string out = text != nullptr ? text : "";
  ime_free_string(text);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  scratch().clear();
  const fs::path model = scratch().path() / "user.json";
  const fs::path installation = scratch().path() / "installation";
  const std::string snapshot(tolv::fuzz::text_of(data + 1, size - 1));
  ImeModelFileStore* store = ime_model_file_store_new(data[0] % 2 == 0 ? "zh" : "mn_cyrl", model.c_str(),
                                                      installation.c_str(), nullptr, 0, 0);
  FUZZ_REQUIRE(store != nullptr);

  // A first model, so that a failed import has something to keep.
  FUZZ_REQUIRE(ime_model_file_store_reset(store) == 0);
  const std::string before = file_bytes(model);
  const int32_t imported = ime_model_file_store_import(store, snapshot.c_str(), data[0] & 2);
  if (imported == -1) {
    FUZZ_REQUIRE(file_bytes(model) == before);
  } else {
    FUZZ_REQUIRE(imported == 0);
    const std::string text = stored(store);
    FUZZ_REQUIRE(!text.empty() && ime_model_file_store_import(store, text.c_str(), 0) == 0);
  }
  const std::string kept = file_bytes(model);
  char* out = nullptr;
  const int32_t conditional = ime_model_file_store_import_if_missing(store, snapshot.c_str(), &out);
  FUZZ_REQUIRE((conditional == 2 || conditional == -1) && out == nullptr);
  FUZZ_REQUIRE(file_bytes(model) == kept);
  ime_model_file_store_free(store);
  return 0;
}
