#pragma once

#include <string>
#include <string_view>

namespace tolv::core {

// `text` without white space and line breaks (Unicode) at either end.
std::string trimmingWhitespaceAndNewlines(std::string_view text);
// `text` without horizontal white space (spaces, tabs and other Unicode
// spaces, never line breaks) at either end.
std::string trimmingWhitespace(std::string_view text);
// `text` without every "/" at its end: a base URL before a path is appended.
std::string_view trimmingSuffixSlash(std::string_view text);
// `text` without ASCII spaces and tabs at either end.
std::string_view trimmingSpacesAndTabs(std::string_view text);

}  // namespace tolv::core
