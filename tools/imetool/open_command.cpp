// imetool open [OPTIONS] LANG|DIR/CODE.imlx: opens a language folder (a
// built one by its code) as the engine does, writing the cache files of what
// it had to build, and prints what was loaded: every table file with its
// taken and skipped lines, what became of each cache file and why, the table
// sizes and the derived index sizes. --translit and --reading print the
// answers of transliteration and reading queries, so that two opens can be
// compared byte for byte.

#include <charconv>
#include <iostream>

#include "command.h"
#include "engine/engine/open_engine.h"
#include "language_path.h"
#include "number_text.h"

namespace imetool {
namespace {

using ime::engine::EngineAssets;
namespace lpi = ime::lexical_prefix_index;

// Parses the options, opens the folder once, and then prints in a fixed order: language facts,
// table loads, cache reports, table and index sizes, and last the queries. The print functions
// read the assets owned by the opened engine, so that result must stay alive until the end.
// Translit queries come before reading queries, whatever their order on the command line. A
// reading that cannot be walked ends the run with its status, after the earlier output has been
// printed.
constexpr const char* kUsage =
    "usage: imetool open [--no-checksum] [--no-cache-write] [--workers N] [--translit CODE]... "
    "[--reading READING]... LANG|DIR/CODE.imlx";

// A file that was not read gets a line of its own kind, so it cannot be mistaken for one that was
// read and gave 0 lines.
void print_loads(const std::vector<ime::engine::TableLoad>& loads) {
  for (const auto& [file, count] : loads) {
    std::cout << "file " << file << ": ";
    if (!count.read)
      std::cout << "not read\n";
    else
      std::cout << count.taken << " lines taken, " << count.skipped << " skipped\n";
  }
}

void print_tables(const EngineAssets& a) {
  std::cout << "suffix_raw: " << a.suffixes.suffix_raw.size() << '\n'
            << "suffix_entries: " << a.suffixes.suffix_entries.size() << " (total " << a.suffixes.suffix_total
            << ")\n"
            << "suffix_map: " << a.suffixes.suffix_map.size() << '\n'
            << "suffix_completions: " << a.suffixes.suffix_completions.size() << '\n'
            << "suffix_codes: " << a.suffixes.suffix_codes.size() << '\n'
            << "suffix_chains: " << a.suffixes.suffix_chains.size() << " suffixes, "
            << a.suffixes.suffix_chains.value_count() << " entries\n"
            << "phrase_wl: " << a.phrases.phrase_wl_keys.size() << " keys, "
            << a.phrases.phrase_wl_forms.size() << " forms, " << a.phrases.phrase_wl_heads.size()
            << " heads\n"
            << "block: " << a.side.block_words.size() << " words, " << a.side.block_entries.size()
            << " entries, " << a.side.block_pairs.size() << " pair heads\n"
            << "keymap: " << a.side.keymap.size() << " keys\n"
            << "merge_map: " << a.side.merge_map.size() << '\n'
            << "stem_bigram: " << a.side.stem_bigram.size() << " stems, " << a.side.stem_bigram.value_count()
            << " pairs\n"
            << "num_bigram: " << a.side.num_bigram.size() << " (total " << a.side.num_bigram_total << ")\n";
}

// The tests run from the best outcome down: installed, then no refusal at all, then a refusal with
// its reason. The refusal is an optional, so it may be dereferenced only after the second test has
// returned. The writing argument is whether this run was asked to write caches; it only chooses
// the wording for a file that was not written.
void print_cache(const ime::engine::CacheReport& cache, bool writing) {
  std::cout << "cache " << cache.file << ": ";
  if (cache.installed) {
    std::cout << "installed (mapped)\n";
    return;
  }
  if (!cache.refusal) {
    // Written all the same when its indexes were built; never read.
    std::cout << "not used by this language" << (cache.written ? ", written\n" : "\n");
    return;
  }
  // A missing file is worded apart from one that was there and refused: the first says "none,
  // built", the second gives the reason and "rebuilt".
  if (*cache.refusal == ime::aux_cache::Refusal::kMissing)
    std::cout << "none, built";
  else
    std::cout << "refused (" << ime::aux_cache::refusal_text(*cache.refusal) << "), rebuilt";
  std::cout << (cache.written ? ", written\n"
                : writing     ? ", not written\n"
                              : ", not written (writing off)\n");
}

void print_translit(const EngineAssets& a) {
  std::cout << "translit: " << a.translit.size() << " entries, " << a.translit.codes().size() << " code bytes"
            << (a.translit.is_mapped() ? " (mapped)" : "") << '\n'
            << "translit_prefix: " << a.translit_prefix.size() << " keys\n";
  // The index may be absent; its line is then left out and not printed with zeros.
  if (const lpi::Index* index = a.translit.prefix_index()) {
    std::cout << "lexical prefix index: " << index->node_count() << " nodes, " << index->edge_count()
              << " edges, " << index->label_count() << " labels, " << index->syllable_count()
              << " syllables, " << index->sid_count() << " label syllables"
              << (index->is_mapped() ? " (mapped)" : "") << '\n';
  }
}

void print_indexes(const EngineAssets& a) {
  std::cout << "prefix_idx: " << a.indexes.prefix_idx.size() << " keys\n"
            << "bigram_sums: " << a.indexes.bigram_sums.size() << '\n'
            << "trigram_sums: " << a.indexes.trigram_sums.size() << '\n'
            << "predict_fb: " << a.indexes.predict_fb.size() << '\n'
            << "mvf_suffix_ids: " << a.indexes.mvf_suffix_ids.size() << '\n'
            << "suffix_fallback: " << a.indexes.suffix_fallback.size() << " keys\n"
            << "fvs_pairs: " << a.indexes.fvs_pairs.size() << '\n'
            << "fvs_idx: " << a.indexes.fvs_idx.size() << " keys\n"
            << "phrase_head_idx: " << a.indexes.phrase_head_idx.size() << " keys\n"
            << "phrase_idx: " << a.indexes.phrase_idx.size() << " keys\n"
            << "abbrev_map: " << a.indexes.abbrev_map.size() << " keys, "
            << a.indexes.abbrev_map.value_count() << " values\n";
}

// Ends the line a caller has begun with its label. Ids 4 and 9 come out as "2 words 4:" and the
// word, then "9:" and the word; an empty list gives "0 words". The ids keep the order they arrive
// in, so a ranking stays visible.
void print_words(const EngineAssets& a, const std::vector<std::uint32_t>& ids) {
  std::cout << ids.size() << " words";
  for (const std::uint32_t id : ids) std::cout << ' ' << id << ':' << a.lexicon.word(id);
  std::cout << '\n';
}

// Asks the engine three different questions about the same code and gives each answer its own
// labelled line, so that the lists can be set side by side.
void print_translit_queries(const ime::engine::Engine& engine, const std::string& code) {
  const EngineAssets& a = engine.assets();
  std::cout << "bucket " << code << ": ";
  print_words(a, engine.translit_bucket(code));
  std::cout << "exact " << code << ": ";
  print_words(a, engine.translit_exact_ids_pub(code));
  std::cout << "top " << code << ": ";
  print_words(a, engine.translit_prefix_top_controlled(code, 16, 400, nullptr).value());
}

// The payload is printed for a node and a dead cursor, but not for the root. The return after the
// switch covers a tag value outside the three cases.
std::string cursor_text(lpi::Cursor cursor) {
  switch (cursor.tag) {
    case lpi::CursorTag::kRoot:
      return "root";
    case lpi::CursorTag::kNode:
      return "node " + std::to_string(cursor.payload);
    case lpi::CursorTag::kDead:
      return "dead at " + std::to_string(cursor.payload);
  }
  return "?";
}

// The end is not part of the range: start 3 and end 5 print as "[3, 5)" and stand for entries 3
// and 4. Equal numbers mean an empty range.
std::string range_text(lpi::EntryRange range) {
  return "[" + std::to_string(range.start) + ", " + std::to_string(range.end) + ")";
}

// Walks a reading one syllable at a time and prints every step.
int print_reading_walk(const ime::engine::Engine& engine, const std::string& reading) {
  const EngineAssets& a = engine.assets();
  // The syllable table is reached through zh further down, so this check must come before the
  // walk. It also comes before any output for the reading.
  if (!a.zh) return fail("--reading needs a Chinese language");
  lpi::Cursor cursor;
  std::size_t start = 0;
  // The first prior covers the whole transliteration table, from 0 to its size, and gives a figure
  // to compare the narrower range of each later step with.
  std::cout << "reading " << reading << ": root prior "
            << shortest(engine.translit_range_prior_controlled(0, a.translit.size(), nullptr).value())
            << '\n';
  while (true) {
    // For "ni'hao" the first round finds end 2 and takes "ni"; the next starts at 3, finds no mark
    // and takes "hao". Without a mark, end is npos, and substr cuts the huge length down to what
    // is left. After a closing mark start equals the size, which substr allows: the piece is then
    // empty and is looked up like the others.
    const std::size_t end = reading.find('\'', start);
    const std::string piece = reading.substr(start, end - start);
    const auto sid = a.zh->table->sid_of(piece);
    // Steps already printed stay on the output when a later piece is unknown; the failure status
    // then stops the whole command.
    if (!sid) return fail("--reading: " + piece + " is not a pinyin syllable");
    const auto step = engine.indexed_translit_step_controlled(cursor, *sid, nullptr).value();
    // The mask is asked for the cursor after the step, so it tells what may follow this piece, not
    // what could have stood in its place.
    const auto mask = engine.indexed_translit_mask_controlled(step.cursor, nullptr).value();
    std::size_t next_syllables = 0;
    // Each set bit counts as one syllable that can follow, summed over the words of the mask:
    // words with the bits 101 and 1 give 3.
    for (const std::uint64_t word : mask)
      next_syllables += static_cast<std::size_t>(__builtin_popcountll(word));
    std::cout << "  " << piece << " (sid " << *sid << "): " << cursor_text(step.cursor) << ", continuing "
              << range_text(step.continuing) << ", prior "
              << shortest(
                     engine
                         .translit_range_prior_controlled(step.continuing.start, step.continuing.end, nullptr)
                         .value())
              << ", " << next_syllables << " syllables follow, exact ";
    // The step gives positions in the transliteration table, not word ids. word_at turns each
    // position into the id that print_words looks up in the lexicon.
    std::vector<std::uint32_t> exact;
    for (std::uint64_t i = step.words.start; i < step.words.end; ++i) exact.push_back(a.translit.word_at(i));
    print_words(a, exact);
    // The cursor must move on before the loop can end, because the look-ahead below starts from
    // the cursor of the last syllable.
    cursor = step.cursor;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The engine call takes a list of cursors, so the single one is wrapped in an array.
  const lpi::Cursor from[] = {cursor};
  const auto steps = engine.indexed_reading_steps_controlled(from, nullptr).value();
  // The exact ranges of all next syllables are gathered into one list, so the words are asked for
  // once and printed as one answer, not syllable by syllable.
  std::vector<lpi::EntryRange> ranges;
  for (const auto& step : steps)
    ranges.insert(ranges.end(), step.exact_ranges.begin(), step.exact_ranges.end());
  std::cout << "  next: " << steps.size() << " syllables, words of one more syllable: ";
  print_words(a, engine.indexed_reading_words_controlled(ranges, nullptr).value());
  return 0;
}

int run_open(const std::vector<std::string>& args) {
  // Cache writing is on from the start, and --no-cache-write clears its bit. The checksum bit is
  // set on its own, so the two options work in either order.
  std::uint32_t flags = ime::engine::kOpenWriteCaches;
  ime::translit::BuildWorkers workers;
  std::vector<std::string> paths;
  std::vector<std::string> codes;
  std::vector<std::string> readings;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Worked out before i moves on to a value. An option that lacks its value matches no named
    // branch and ends in the usage message.
    const bool has_value = i + 1 < args.size();
    if (arg == "--no-checksum") {
      flags |= ime::engine::kOpenSkipChecksum;
    } else if (arg == "--no-cache-write") {
      flags &= ~ime::engine::kOpenWriteCaches;
    } else if (arg == "--workers" && has_value) {
      const std::string& value = args[++i];
      const auto parsed = std::from_chars(value.data(), value.data() + value.size(), workers.parallelism);
      // The whole value must be a number and not 0: "4x" leaves text over, and empty text does not
      // parse.
      if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() || workers.parallelism == 0)
        return fail("open: --workers takes a positive number");
    } else if (arg == "--translit" && has_value) {
      codes.push_back(args[++i]);
    } else if (arg == "--reading" && has_value) {
      readings.push_back(args[++i]);
    } else if (arg.starts_with("--")) {
      return fail(kUsage);
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 1) return fail(kUsage);
  auto lexicon = tolv::langdata::lexicon_argument(paths[0]);
  if (!lexicon) return fail(lexicon.error().message);
  auto opened = ime::engine::open_engine(*lexicon, flags, workers);
  if (!opened) return fail(opened.error().message);
  // This refers into the opened result and is no copy; opened must outlive each use below.
  const EngineAssets& a = opened->engine.assets();
  std::cout << "language: " << (a.lexicon.lang().empty() ? "(none)" : a.lexicon.lang()) << '\n'
            << "words: " << a.lexicon.word_count() << '\n'
            << "phrases: " << a.lexicon.phrase_count() << '\n'
            << "word separator: \"" << a.word_separator << "\"\n";
  print_loads(opened->loads);
  // Cache reports are printed only for a lexicon that names its language, and the lattice report
  // only when the Chinese data is there.
  if (!a.lexicon.lang().empty()) {
    const bool writing = (flags & ime::engine::kOpenWriteCaches) != 0;
    print_cache(opened->core_cache, writing);
    print_cache(opened->translit_cache, writing);
    if (a.zh) print_cache(opened->lattice_cache, writing);
  }
  print_tables(a);
  print_indexes(a);
  print_translit(a);
  for (const std::string& code : codes) print_translit_queries(opened->engine, code);
  for (const std::string& reading : readings) {
    // The first reading that fails ends the command, so the readings after it are not walked.
    if (const int status = print_reading_walk(opened->engine, reading); status != 0) return status;
  }
  return 0;
}

const Registration kRegistration{
    {"open",
     "open [--no-checksum] [--no-cache-write] [--workers N] [--translit CODE]... [--reading READING]... "
     "LANG|DIR/CODE.imlx   open a language folder, write its caches, show its tables, indexes and caches",
     run_open}};

}  // namespace
}  // namespace imetool
