#include "engine/zh_realtime/word_arc.h"

namespace ime::zh_realtime {

proof_search::Arc WordArc::freeze() const {
  proof_search::Arc arc;
  arc.text = std::string(text);
  arc.reading = reading ? *reading : std::string();
  arc.syllable_ends.assign(syllable_ends.begin(), syllable_ends.end());
  arc.ordinal = number;
  arc.start = start;
  arc.end = end;
  arc.bonus = bonus;
  arc.word = word;
  arc.raw_start = static_cast<std::uint32_t>(raw_start);
  arc.raw_end = static_cast<std::uint32_t>(raw_end);
  arc.exact = exact;
  arc.narrow = narrow;
  arc.lexical = lexical;
  arc.unedited = unedited;
  arc.start_pending = start_pending;
  arc.end_pending = end_pending;
  arc.mode = mode;
  arc.flags = flags;
  return arc;
}

std::strong_ordering WordArc::semantic_cmp(const WordArc& a, const WordArc& b) {
  // The frozen form defines the order; the ordinal plays no part in it.
  return proof_search::Arc::semantic_cmp(a.freeze(), b.freeze());
}

}  // namespace ime::zh_realtime
