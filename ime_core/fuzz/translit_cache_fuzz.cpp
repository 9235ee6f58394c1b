// Fuzz target of the transliteration cache reader: any file is refused or
// installed, and an installed one reads without fault through every view and
// every step of its lexical prefix index.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/aux_cache/translit_aux.h"
#include "data/translit/translit_index.h"
#include "engine/engine/flat_abbrev.h"
#include "engine/engine/flat_str_id_map.h"
#include "fuzz_file.h"

namespace {

using namespace ime;
using ime::fuzz::require;
namespace lpi = lexical_prefix_index;

// Bound on word ids given to the cache reader: an installed cache may name ids 0 to 999, so 1000
// fails the checks below.
constexpr std::uint32_t kWords = 1000;

const pinyin::SyllableTable& table() {
  static const pinyin::SyllableTable instance;
  return instance;
}

// Steps from the root by each syllable, then samples a second step from the nodes reached. The
// root cursor and those nodes go together into one reading_steps call.
void read_index(const lpi::Index& index) {
  std::vector<lpi::Cursor> cursors{lpi::Cursor{}};
  for (pinyin::Sid sid = 0; sid < index.syllable_count(); ++sid) {
    const lpi::SidStep step = index.step_sid({}, sid, nullptr).value();
    // An end may equal the entry count: with 5 entries, 5 passes and 6 fails.
    require(step.exact.end <= index.entry_count() && step.continuing.end <= index.entry_count());
    if (step.cursor.tag == lpi::CursorTag::kNode) {
      cursors.push_back(step.cursor);
      (void)index.mask_sids(step.cursor, nullptr).value();
      // Every seventh syllable (0, 7, 14, ...) keeps this nested walk well below the square of the
      // syllable count.
      for (pinyin::Sid next = 0; next < index.syllable_count(); next += 7)
        (void)index.step_sid(step.cursor, next, nullptr).value();
    }
  }
  const auto steps = index.reading_steps(cursors, nullptr).value();
  for (const lpi::ReadingStep& step : steps) {
    for (const lpi::EntryRange& range : step.exact_ranges) require(range.end <= index.entry_count());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& path = fuzz::write_input(data, size);
  // The expected fingerprint is taken from the input itself, not fixed as in the table target.
  const auto map = aux_cache::open(path, fuzz::header_fingerprint(data, size), kWords);
  if (!map) return 0;
  // The cast gives both list elements one type, which the loop needs to deduce its range.
  for (const pinyin::SyllableTable* syllables :
       {&table(), static_cast<const pinyin::SyllableTable*>(nullptr)}) {
    const auto index = translit::TranslitIndex::mapped(*map, syllables);
    // A refusal with one syllable table still lets the other be tried.
    if (!index) continue;
    for (std::size_t i = 0; i < index->size(); ++i) {
      (void)index->code_at(i);
      require(index->word_at(i) < kWords);
    }
    if (const lpi::Index* prefix_index = index->prefix_index()) read_index(*prefix_index);
  }
  const auto prefix = engine::FlatStrIdMap::mapped(*map, aux_cache::kPrefixKeys);
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    // Looking up the map's own keys drives the search over whatever key order the file holds.
    const std::vector<std::uint32_t> ids = prefix.get(prefix.key_at(k)).value();
    for (const std::uint32_t id : ids) require(id < kWords);
  }
  const auto abbrev = engine::FlatAbbrev::mapped(*map, aux_cache::kAbbrevKeys);
  for (std::size_t k = 0; k < abbrev.size(); ++k) {
    (void)abbrev.find(abbrev.key_at(k));
    // Half-open range: equal bounds read no values.
    const auto [begin, end] = abbrev.val_range(k);
    for (std::uint32_t j = begin; j < end; ++j) (void)abbrev.val_arc_at(j);
  }
  return 0;
}
