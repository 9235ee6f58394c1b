// Overlay dictionaries through the C interface: loading into an engine,
// preparing apart from it, installing, removing and counting.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/query_token.h"
#include "capi/boundary.h"
#include "capi/c_text.h"
#include "capi/engine_handle.h"
#include "data/overlay/overlay.h"
#include "ime_core.h"
#include "text/utf8.h"

// An overlay parsed and not yet installed.
struct ImePreparedOverlay {
  ime::overlay::Overlay overlay;
};

namespace {

// The text of a pointer and a length, when it is there and UTF-8.
std::optional<std::string_view> overlay_text(const char* text, size_t length) {
  // A null pointer is refused even with length 0, while a present pointer with length 0 is an
  // empty text. The length counts bytes and bounds the read, so no terminating NUL is needed.
  if (text == nullptr) return std::nullopt;
  const std::string_view view(text, length);
  if (!ime::utf8::is_valid(view)) return std::nullopt;
  return view;
}

}  // namespace

extern "C" {

int64_t ime_engine_load_overlay(ImeEngine* engine, const char* id, const char* text, size_t text_len) {
  return ime::capi::guarded_silently<int64_t>(-1, [&]() -> int64_t {
    const auto content = overlay_text(text, text_len);
    if (engine == nullptr || !content) return -1;
    // The count of loaded entries is the result, so 0 is a success and only -1 a failure. A null
    // or invalid id is not refused here: it reads as the empty id.
    return static_cast<int64_t>(engine->engine.load_overlay(ime::capi::text_or_empty(id), *content).loaded);
  });
}

ImePreparedOverlay* ime_overlay_prepare(const char* id, const char* lang, const char* text, size_t text_len,
                                        const volatile uint8_t* cancel_flag) {
  return ime::capi::guarded_silently<ImePreparedOverlay*>(nullptr, [&]() -> ImePreparedOverlay* {
    // The token watches the caller's flag, so the flag must stay alive until this function
    // returns. It is tested once before parsing and then handed to the parser.
    const ime::ImeQueryToken token(cancel_flag);
    const auto content = overlay_text(text, text_len);
    if (token.is_cancelled() || !content) return nullptr;
    auto parsed = ime::overlay::parse_controlled(ime::capi::text_or_empty(id), ime::capi::text_or_empty(lang),
                                                 *content, &token);
    // Cancellation, bad text and a failed parse all give null, and no message is recorded that
    // would tell them apart.
    if (!parsed) return nullptr;
    return new ImePreparedOverlay{std::move(parsed->overlay)};
  });
}

void ime_overlay_free(ImePreparedOverlay* overlay) { delete overlay; }

int64_t ime_engine_take_overlay(ImeEngine* engine, ImePreparedOverlay* overlay) {
  // Ownership passes before anything is checked. The prepared overlay is deleted on each path,
  // also when the engine is null or the installation throws, so the caller must neither use nor
  // free it after this call, whatever the result.
  const std::unique_ptr<ImePreparedOverlay> taken(overlay);
  if (engine == nullptr || !taken) return -1;
  return ime::capi::guarded_silently<int64_t>(
      -1, [&] { return static_cast<int64_t>(engine->engine.install_overlay(std::move(taken->overlay))); });
}

int ime_engine_unload_overlay(ImeEngine* engine, const char* id) {
  if (engine == nullptr) return 0;
  // A 0 covers a null engine, an id that unloaded nothing and an exception alike.
  return ime::capi::guarded_silently(
      0, [&] { return engine->engine.unload_overlay(ime::capi::text_or_empty(id)) ? 1 : 0; });
}

int64_t ime_engine_overlay_count(const ImeEngine* engine) {
  return engine == nullptr ? 0 : static_cast<int64_t>(engine->engine.overlay_entry_count());
}

}  // extern "C"
