// Opening and releasing engines, their runtime settings, and the version and
// build identity of the library.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "capi/boundary.h"
#include "capi/build_identity.inc"
#include "capi/engine_handle.h"
#include "capi/last_error.h"
#include "engine/engine/open_engine.h"
#include "ime_core.h"
#include "text/utf8.h"

namespace {

// Failures found here record their message and give null. Exceptions are left to the guarded call
// in ime_engine_new_ex, so this must not be called from a C function directly.
ImeEngine* open_engine_handle(const char* lexicon_path, std::uint32_t flags) {
  using ime::capi::set_error;
  if (lexicon_path == nullptr) {
    set_error("lexicon path is NULL");
    return nullptr;
  }
  const std::string_view path(lexicon_path);
  if (!ime::utf8::is_valid(path)) {
    set_error("路径不是合法 UTF-8");
    return nullptr;
  }
  auto opened = ime::engine::open_engine(std::filesystem::path(path), flags);
  if (!opened) {
    set_error(opened.error().message);
    return nullptr;
  }
  // The engine view moves into a heap handle that the caller owns and gives back through
  // ime_engine_free, or hands to an owner, which deletes it on success.
  return new ImeEngine(std::move(opened->engine));
}

}  // namespace

extern "C" {

const char* ime_version(void) { return "ime_core 0.10.0"; }

const char* ime_build_identity(void) { return ime::capi::kBuildIdentity; }

ImeEngine* ime_engine_new(const char* lexicon_path) { return ime_engine_new_ex(lexicon_path, 0); }

ImeEngine* ime_engine_new_ex(const char* lexicon_path, uint32_t flags) {
  return ime::capi::guarded<ImeEngine*>(nullptr, [&] { return open_engine_handle(lexicon_path, flags); });
}

void ime_engine_free(ImeEngine* engine) { delete engine; }

void ime_engine_set_phrase_in_complete(ImeEngine* engine, int on) {
  if (engine != nullptr) engine->engine.set_phrase_in_complete(on != 0);
}

void ime_engine_set_cache_gamma(ImeEngine* engine, double gamma) {
  if (engine == nullptr) return;
  // Only values from 0 up to but not including 1 are kept: 0.95 stays 0.95, while 1.0, -0.1, NaN
  // and infinity all become 0.0. The replacement is not reported.
  engine->engine.set_cache_gamma(std::isfinite(gamma) && gamma >= 0.0 && gamma < 1.0 ? gamma : 0.0);
}

void ime_engine_set_recall_flags(ImeEngine* engine, uint32_t mask) {
  if (engine != nullptr) engine->engine.set_recall_flags(mask);
}

uint32_t ime_engine_get_recall_flags(const ImeEngine* engine) {
  // A null engine reads as 0, the same answer as an engine with no flags set.
  return engine == nullptr ? 0 : engine->engine.recall_flags();
}

}  // extern "C"
