// The language-pack functions of the C interface, for the application's pack
// installer.

#include <exception>
#include <new>

#include "capi/c_text.h"
#include "capi/last_error.h"
#include "capi/pack_json.h"
#include "data/pack/pack_extract.h"
#include "data/pack/pack_reader.h"
#include "ime_core.h"

namespace {

// Records why a call failed and gives its failure value.
template <class T>
T failed(std::string_view message, T value) {
  ime::capi::set_error(message);
  return value;
}

// The message of an exception caught at the boundary.
std::string_view exception_text(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (...) {
    return "unexpected failure reading the pack";
  }
}

}  // namespace

extern "C" {

char* ime_pack_metadata(const char* pack_path) {
  try {
    const auto path = ime::capi::text_or_absent(pack_path);
    if (!path) return failed("invalid pack path", nullptr);
    auto meta = ime::pack::peek(*path);
    if (!meta) return failed(meta.error().message, nullptr);
    return ime::capi::to_c_string(ime::capi::pack_metadata_json(*meta));
  } catch (...) {
    return failed(exception_text(std::current_exception()), nullptr);
  }
}

int ime_pack_extract(const char* pack_path, const char* out_dir, char** manifest_json) {
  try {
    if (manifest_json == nullptr) return failed("missing manifest slot", -1);
    *manifest_json = nullptr;
    const auto pack = ime::capi::text_or_absent(pack_path);
    if (!pack) return failed("invalid pack path", -1);
    const auto destination = ime::capi::text_or_absent(out_dir);
    if (!destination) return failed("invalid output directory", -1);
    auto extracted = ime::pack::extract(*pack, *destination);
    if (!extracted) return failed(extracted.error().message, -1);
    *manifest_json = ime::capi::to_c_string(ime::capi::pack_manifest_json(extracted->meta, extracted->files));
    return 0;
  } catch (...) {
    return failed(exception_text(std::current_exception()), -1);
  }
}

}  // extern "C"
