#pragma once

// What every owner function of the C interface shares: reading strings and
// string arrays, writing texts out, output slots, and the status codes and
// messages of refusals.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "owner/engine_owner/owner_error.h"

namespace ime::capi {

inline constexpr std::int32_t kOwnerOk = 0;
inline constexpr std::int32_t kOwnerBadArgument = -1;
inline constexpr std::int32_t kOwnerNotFreed = -5;

// The borrowed UTF-8 text, or none with "null UTF-8 string" or "invalid
// UTF-8 string" recorded.
std::optional<std::string_view> owner_text(const char* text);

// The elements of a string array: each a non-empty UTF-8 text without
// U+001F. None with the first failure recorded ("invalid token array",
// "null UTF-8 string", "invalid UTF-8 string", "invalid token").
std::optional<std::vector<std::string>> owner_tokens(const char* const* array, std::uint64_t count);

// A context split at U+001F; an empty text has no words, an empty word
// between two separators stays.
std::vector<std::string> owner_context(std::string_view text);

// A new NUL-terminated copy in which each NUL byte reads backslash and 0.
std::string owner_cstring(std::string_view text);
char* owner_new_cstring(std::string_view text);

// The status code of a refusal.
std::int32_t owner_error_code(const engine_owner::OwnerError& error);
// Records "engine owner: " and the refusal's debug text; its code.
std::int32_t owner_failure(const engine_owner::OwnerError& error);
// Records `message`; -1.
std::int32_t owner_bad_argument(std::string_view message);

// False, with "output must point to an empty handle slot" recorded, unless
// the slot is non-null and holds null.
template <class Handle>
bool empty_slot(Handle** slot);

bool report_slot_in_use();

template <class Handle>
bool empty_slot(Handle** slot) {
  if (slot != nullptr && *slot == nullptr) return true;
  return report_slot_in_use();
}

// Releases the handle in the slot and empties it; null or empty does nothing.
template <class Handle>
void free_slot(Handle** slot) {
  if (slot == nullptr || *slot == nullptr) return;
  delete *slot;
  *slot = nullptr;
}

}  // namespace ime::capi
