#pragma once

#include <string>
#include <string_view>

namespace ime::gb2010 {

// The process-wide GB 2010 table. Conversions hold its read lock for their
// whole run; a load parses outside the lock and swaps under the write lock.

// Installs the parsed text as the table, replacing any earlier one, and
// returns whether it holds a word replacement or a context switch. The table
// is installed either way.
bool load_from_str(std::string_view text);

// True once any table has been installed.
bool is_loaded();

// GB 2010 form of the text; unchanged while no table is installed.
std::string to_gb2010(std::string_view text);

// Android form of the text; with no table installed only the Android
// rewriting applies.
std::string to_android(std::string_view text);

}  // namespace ime::gb2010
