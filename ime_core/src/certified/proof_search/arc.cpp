/*
 * Orders arcs by content, numbers them by that order and writes one as JSON. canonicalize sorts
 * with semantic_cmp and stores each arc's index as its ordinal, so the numbering does not depend
 * on the order in which the arcs arrived. payload_json writes the ordinal as it stands, so it has
 * to run after canonicalize for the text to carry the canonical number.
 */
#include "certified/proof_search/arc.h"

#include <algorithm>
#include <cmath>

#include "base/total_order.h"
#include "certified/proof_numeric/bits_hex.h"
#include "certified/proof_numeric/json_text.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"

namespace ime::proof_search {
namespace {

std::strong_ordering bytes_order(const std::string& a, const std::string& b) {
  // char_traits<char> compares as unsigned bytes, then the shorter first.
  return a.compare(b) <=> 0;
}

const char* boolean(bool value) { return value ? "true" : "false"; }

}  // namespace

// The first differing field decides: an arc over 0..2 sorts before one over 0..3 whatever their
// words are. Changing the sequence of fields would renumber arcs.
std::strong_ordering Arc::semantic_cmp(const Arc& a, const Arc& b) {
  if (auto c = a.start <=> b.start; c != 0) return c;
  if (auto c = a.end <=> b.end; c != 0) return c;
  if (auto c = a.word <=> b.word; c != 0) return c;
  if (auto c = bytes_order(a.text, b.text); c != 0) return c;
  if (auto c = bytes_order(a.reading, b.reading); c != 0) return c;
  // The total order separates -0.0 from 0.0, which the built-in comparison calls equal, and yields
  // the strong ordering returned here.
  if (auto c = total_order(a.bonus, b.bonus); c != 0) return c;
  if (auto c = a.mode <=> b.mode; c != 0) return c;
  if (auto c = a.flags <=> b.flags; c != 0) return c;
  if (auto c = a.exact <=> b.exact; c != 0) return c;
  if (auto c = a.narrow <=> b.narrow; c != 0) return c;
  if (auto c = a.lexical <=> b.lexical; c != 0) return c;
  if (auto c = a.unedited <=> b.unedited; c != 0) return c;
  if (auto c = a.raw_start <=> b.raw_start; c != 0) return c;
  if (auto c = a.raw_end <=> b.raw_end; c != 0) return c;
  if (auto c = a.start_pending <=> b.start_pending; c != 0) return c;
  if (auto c = a.end_pending <=> b.end_pending; c != 0) return c;
  return a.syllable_ends <=> b.syllable_ends;
}

Status Arc::canonicalize(std::vector<Arc>& arcs, const ImeQueryToken* token) {
  for (const Arc& arc : arcs) {
    IME_TRY(check(token));
    if (!std::isfinite(arc.bonus)) return fail(proof_numeric::kNonfinite);
  }
  // std::sort may exchange equal arcs, but those differ at most in their old ordinals, which are
  // overwritten below.
  std::sort(arcs.begin(), arcs.end(), [](const Arc& a, const Arc& b) { return semantic_cmp(a, b) < 0; });
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    // Cancellation here leaves the arcs sorted but only partly renumbered.
    IME_TRY(check(token));
    arcs[i].ordinal = i;
  }
  return {};
}

std::string Arc::payload_json() const {
  std::string out = "{\"ordinal\":" + std::to_string(ordinal);
  out += ",\"start\":" + std::to_string(start);
  out += ",\"end\":" + std::to_string(end);
  out += ",\"word\":" + std::to_string(word);
  out += ",\"text\":" + proof_numeric::json_text(text);
  out += ",\"reading\":" + proof_numeric::json_text(reading);
  out += ",\"bonus_bits\":\"";
  // Bits instead of decimal digits keep the value exact and -0.0 distinct from 0.0.
  out += proof_numeric::bits_hex(bonus);
  out += "\",\"mode\":" + std::to_string(mode);
  out += ",\"flags\":" + std::to_string(flags);
  out += ",\"exact\":";
  out += boolean(exact);
  out += ",\"narrow\":";
  out += boolean(narrow);
  out += ",\"lexical\":";
  out += boolean(lexical);
  out += ",\"unedited\":";
  out += boolean(unedited);
  out += ",\"raw_start\":" + std::to_string(raw_start);
  out += ",\"raw_end\":" + std::to_string(raw_end);
  out += ",\"start_pending\":";
  out += boolean(start_pending);
  out += ",\"end_pending\":";
  out += boolean(end_pending);
  out += ",\"syllable_ends\":[";
  for (std::size_t i = 0; i < syllable_ends.size(); ++i) {
    // Unlike the other separators this one has a blank: ends 2 and 5 give [2, 5].
    if (i > 0) out += ", ";
    out += std::to_string(syllable_ends[i]);
  }
  out += "]}";
  return out;
}

}  // namespace ime::proof_search
