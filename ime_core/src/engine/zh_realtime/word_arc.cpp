/*
 * Converts arcs between three forms: realtime_arc turns a word search's arc into a light one that
 * borrows its text, and freeze copies that into an owning proof_search arc, which also defines the
 * order semantic_cmp gives.
 */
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
  // The cast turns -1 at a pending node into 4294967295, which is why pending offsets compare
  // last.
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

// The result keeps only a view of `text`, so the characters behind it must outlive the arc.
WordArc realtime_arc(const zh_lattice::WordArc& arc, std::string_view text, std::size_t ordinal, std::size_t number,
                     std::int32_t raw_start, std::int32_t raw_end) {
  WordArc made;
  made.text = text;
  made.reading = arc.code;
  made.ordinal = ordinal;
  made.number = number;
  made.start = arc.start;
  made.end = arc.end;
  made.bonus = arc.score;
  made.syllable_ends = arc.bounds;
  made.word = arc.id;
  made.raw_start = raw_start;
  made.raw_end = raw_end;
  made.exact = arc.clean;
  made.narrow = arc.secondary;
  made.lexical = true;
  // Being inexact or crossing left does not count as an edit here.
  made.unedited = !arc.flags.swapped && !arc.flags.corrected;
  made.start_pending = raw_start < 0;
  made.end_pending = raw_end < 0;
  made.mode = arc.match_class;
  // Packs the search's separate marks into bits: an arc both swapped and inexact gets 0x1 | 0x4 =
  // 0x5.
  made.flags = static_cast<std::uint8_t>((arc.flags.swapped ? kSwappedFlag : 0) |
                                         (arc.flags.cross_left ? kCrossLeftFlag : 0) |
                                         (arc.flags.inexact ? kInexactFlag : 0) |
                                         (arc.flags.corrected ? kCorrectedFlag : 0));
  return made;
}

// Each call freezes both arcs, copying their strings, so sorting many arcs this way is costly.
std::strong_ordering WordArc::semantic_cmp(const WordArc& a, const WordArc& b) {
  // The frozen form defines the order; the ordinal plays no part in it.
  return proof_search::Arc::semantic_cmp(a.freeze(), b.freeze());
}

}  // namespace ime::zh_realtime
