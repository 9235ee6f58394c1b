// The table loaders of the C interface. They return nothing, so each clears
// the thread's last error on entry: a message afterwards is its own failure.

#include <filesystem>
#include <functional>

#include "capi/boundary.h"
#include "capi/c_text.h"
#include "capi/engine_handle.h"
#include "capi/last_error.h"
#include "ime_core.h"

namespace {

using ime::engine::Engine;

// A loader: a member function of Engine taking the path, or a callable
// taking the engine and the path.
template <class Loader>
void load_table(ImeEngine* engine, const char* path, Loader load) {
  ime::capi::clear_error();
  ime::capi::guarded([&] {
    if (engine == nullptr) {
      ime::capi::set_error(ime::capi::kNullEngine);
      return;
    }
    const auto file = ime::capi::text_or_absent(path);
    if (!file) return;
    if (auto loaded = std::invoke(load, engine->engine, std::filesystem::path(*file)); !loaded)
      ime::capi::set_error(loaded.error().message);
  });
}

}  // namespace

extern "C" {

void ime_engine_load_blocklist(ImeEngine* engine, const char* path) {
  load_table(engine, path, &Engine::load_blocklist);
}

void ime_engine_load_keymap(ImeEngine* engine, const char* path) {
  load_table(engine, path, &Engine::load_keymap);
}

void ime_engine_load_suffix_table(ImeEngine* engine, const char* path) {
  load_table(engine, path, &Engine::load_suffix_table);
}

void ime_engine_load_translit(ImeEngine* engine, const char* path) {
  load_table(engine, path,
             [](Engine& e, const std::filesystem::path& file) { return e.load_translit(file); });
}

void ime_engine_load_phrase_code(ImeEngine* engine, const char* path) {
  load_table(engine, path, &Engine::load_phrase_code);
}

void ime_engine_load_suffix_translit(ImeEngine* engine, const char* path) {
  load_table(engine, path, &Engine::load_suffix_translit);
}

void ime_engine_load_suffix_chain(ImeEngine* engine, const char* path) {
  load_table(engine, path, &Engine::load_suffix_chain);
}

void ime_engine_load_phrase_wl(ImeEngine* engine, const char* path) {
  load_table(engine, path, &Engine::load_phrase_wl);
}

void ime_engine_load_merge(ImeEngine* engine, const char* path) {
  load_table(engine, path, &Engine::load_merge);
}

void ime_engine_load_stem_bigram(ImeEngine* engine, const char* path) {
  load_table(engine, path, &Engine::load_stem_bigram);
}

void ime_engine_load_num_bigram(ImeEngine* engine, const char* path) {
  load_table(engine, path, &Engine::load_num_bigram);
}

}  // extern "C"
