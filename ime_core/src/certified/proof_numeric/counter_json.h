#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/nanoseconds.h"
#include "base/saturating_add.h"

namespace ime::proof_numeric {

// The certified code's statistics saturate instead of wrapping.
using ime::saturating_add;

// One JSON object of statistics, members in the order they are added,
// written without white space. Keys are fixed ASCII names and need no
// quoting beyond the quotes.
class CounterJson {
 public:
  CounterJson& add(std::string_view key, std::uint64_t value) { return add_raw(key, std::to_string(value)); }
  CounterJson& add_nanoseconds(std::string_view key, Nanoseconds value) {
    return add_raw(key, decimal_text(value));
  }
  // `json` is embedded as it is: a nested object written by another writer.
  CounterJson& add_raw(std::string_view key, std::string_view json) {
    if (text_.size() > 1) text_.push_back(',');
    text_.push_back('"');
    text_.append(key);
    text_.append("\":");
    text_.append(json);
    return *this;
  }
  // The object; the writer is left empty.
  std::string finish() {
    text_.push_back('}');
    return std::move(text_);
  }

 private:
  std::string text_ = "{";
};

}  // namespace ime::proof_numeric
