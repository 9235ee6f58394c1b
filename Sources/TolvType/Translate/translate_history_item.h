#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::app {

// One saved text translation. Equal when all seven fields are equal;
// identified by `id`.
struct TranslateHistoryItem {
  std::string id;    // a UUID in its standard text form, upper-case hexadecimal
  double at = 0;     // when the translation finished: seconds since 2001-01-01 00:00:00 UTC
  std::string from;  // the source language as requested; may be "auto"
  std::string to;
  std::string input;  // trimmed of white space and line breaks
  std::string output;
  std::string source;  // "cloud" or "local"

  // A fresh random id.
  static std::string newID();
  // Seconds since 2001-01-01 00:00:00 UTC now.
  static double now();

  // The history file's JSON (see translate_history.md): a compact array in
  // the list's order.
  static std::string encode(const std::vector<TranslateHistoryItem>& items);
  // The items of such an array, ids in upper case; none when the text is not
  // one or any item lacks a field, has one of the wrong type or an id that is
  // no UUID: one bad item makes the whole file unusable.
  static std::optional<std::vector<TranslateHistoryItem>> decode(std::string_view json);

  friend bool operator==(const TranslateHistoryItem&, const TranslateHistoryItem&) = default;
};

}  // namespace tolv::app
