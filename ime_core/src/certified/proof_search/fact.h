#pragma once

#include <cstdint>
#include <string>

namespace ime::proof_search {

// A six-field fact a caller attaches to search results; only its fields'
// types and JSON form are fixed here, their meaning is the caller's.
struct Fact {
  std::uint8_t value_a = 0;
  std::uint8_t value_b = 0;
  bool flag_a = false;
  bool flag_b = false;
  bool flag_c = false;
  bool flag_d = false;

  friend bool operator==(const Fact&, const Fact&) = default;

  // [value_a,value_b,flag_a,flag_b,flag_c,flag_d], without blanks.
  std::string json() const;
};

}  // namespace ime::proof_search
