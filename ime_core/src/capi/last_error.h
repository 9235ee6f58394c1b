#pragma once

#include <string_view>

namespace ime::capi {

// The calling thread's last-error slot behind `ime_last_error`. Messages from
// one thread are never seen by another.

// Stores the message, replacing the previous one. A NUL byte inside the
// message is stored as U+FFFD so the text stays a valid C string and the
// failure is never lost.
void set_error(std::string_view message);

// Empties the slot. Only loaders that report no result themselves call this,
// so that a caller can tell their failure from an older one.
void clear_error();

// The stored message, or null when the slot is empty. Valid until the next
// change of the slot on this thread.
const char* last_error();

}  // namespace ime::capi
