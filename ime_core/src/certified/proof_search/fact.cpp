/*
 * Writes a fact as one JSON array, numbers before booleans; a default one gives
 * [0,0,false,false,false,false].
 */
#include "certified/proof_search/fact.h"

namespace ime::proof_search {

std::string Fact::json() const {
  auto flag = [](bool value) { return value ? "true" : "false"; };
  std::string out = "[" + std::to_string(value_a) + "," + std::to_string(value_b);
  for (const bool value : {flag_a, flag_b, flag_c, flag_d}) {
    out += ",";
    out += flag(value);
  }
  out += "]";
  return out;
}

}  // namespace ime::proof_search
