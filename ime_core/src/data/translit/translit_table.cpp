/*
 * Turns the text of a transliteration table into a searchable index in three steps: parse the
 * lines into pairs, sort the pairs, then lay them out as one code text with offsets. The pairs
 * only view the table text, so that text must stay alive until the last step has copied the codes.
 * Parsing and sorting may split their work over several workers, but the results are put together
 * in a fixed order and do not depend on the split.
 */
#include "data/translit/translit_table.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "base/fatal.h"
#include "base/scoped_worker.h"
#include "chinese/zh_lattice/text_table_load.h"

namespace ime::translit {
namespace {

std::vector<CodePair> parse_lines(std::span<const std::string_view> lines, const WordLookup& word_id) {
  std::vector<CodePair> pairs;
  pairs.reserve(lines.size());
  std::optional<std::string_view> previous_word;
  std::optional<std::uint32_t> previous_id;
  for (const std::string_view line : lines) {
    // An empty optional equals no word, so the first line is looked up even if its word is empty.
    // A lookup that found nothing is remembered too, and repeated unknown words cost one call per
    // run.
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view word = line.substr(0, tab);
    const std::string_view rest = line.substr(tab + 1);
    if (word != previous_word) {
      previous_word = word;
      previous_id = word_id(word);
    }
    if (previous_id) pairs.push_back({rest.substr(0, rest.find('\t')), *previous_id});
  }
  return pairs;
}

// The byte is taken as unsigned so that bucket order agrees with string_view comparison, which
// ranks bytes from 0x80 up after ASCII. An empty code shares bucket 0 with codes starting with a
// zero byte, and the sort inside the bucket puts it first.
std::uint8_t first_byte(std::string_view code) {
  return code.empty() ? 0 : static_cast<std::uint8_t>(code[0]);
}

}  // namespace

ParsedTable parse_translit_table(std::string_view text, const WordLookup& word_id,
                                 const BuildWorkers& workers) {
  std::vector<std::string_view> lines = zh_lattice::table_lines(text);
  std::erase_if(lines, [](std::string_view line) { return line.empty(); });
  const unsigned threads = load_threads(lines.size(), workers.parse_lines, workers.parallelism);
  // Rounded up so that no more chunks than threads arise: 500000 lines on 3 threads give chunks of
  // 166667, 166667 and 166666. The minimum of 1 keeps the step valid when there are no lines.
  const std::size_t chunk = std::max<std::size_t>(1, (lines.size() + threads - 1) / threads);
  std::vector<std::unique_ptr<ScopedWorker<std::vector<CodePair>>>> parsers;
  for (std::size_t start = 0; start < lines.size(); start += chunk) {
    const std::span<const std::string_view> part(lines.data() + start, std::min(chunk, lines.size() - start));
    parsers.push_back(std::make_unique<ScopedWorker<std::vector<CodePair>>>(
        [part, &word_id] { return parse_lines(part, word_id); }));
  }
  ParsedTable parsed;
  parsed.lines = lines.size();
  // Joining in the order of creation restores file order, whichever worker finishes first. The
  // workers borrow lines and word_id, so all are joined before the function returns.
  for (auto& parser : parsers) {
    std::vector<CodePair> part = parser->join_or_fatal("translit parse 线程 panic");
    if (parsed.pairs.empty())
      parsed.pairs = std::move(part);
    else
      parsed.pairs.insert(parsed.pairs.end(), part.begin(), part.end());
  }
  return parsed;
}

void sort_code_pairs(std::vector<CodePair>& pairs, const BuildWorkers& workers) {
  const unsigned threads = load_threads(pairs.size(), workers.sort_pairs, workers.parallelism);
  if (threads <= 1) {
    std::sort(pairs.begin(), pairs.end());
    return;
  }
  std::array<std::vector<CodePair>, 256> buckets;
  for (const CodePair& pair : pairs) buckets[first_byte(pair.code)].push_back(pair);
  std::vector<std::vector<CodePair>*> to_sort;
  for (auto& bucket : buckets) {
    // Buckets of fewer than two pairs are in order already. If none is left, group is 0, but the
    // loop below then never runs.
    if (bucket.size() >= 2) to_sort.push_back(&bucket);
  }
  const std::size_t group = (to_sort.size() + threads - 1) / threads;
  std::vector<std::unique_ptr<ScopedWorker<bool>>> sorters;
  for (std::size_t start = 0; start < to_sort.size(); start += group) {
    const std::span<std::vector<CodePair>* const> part(to_sort.data() + start,
                                                       std::min(group, to_sort.size() - start));
    sorters.push_back(std::make_unique<ScopedWorker<bool>>([part] {
      for (std::vector<CodePair>* bucket : part) std::sort(bucket->begin(), bucket->end());
      return true;
    }));
  }
  bool failed = false;
  // The join stands left of the || so that it runs for every sorter even after one has failed.
  for (auto& sorter : sorters) failed = sorter->join_failed() || failed;
  if (failed) fatal("translit 排序线程 panic");
  pairs.clear();
  for (const auto& bucket : buckets) pairs.insert(pairs.end(), bucket.begin(), bucket.end());
}

TranslitIndex index_sorted_pairs(std::span<const CodePair> pairs, const pinyin::SyllableTable* table) {
  std::size_t code_bytes = 0;
  for (const CodePair& pair : pairs) code_bytes += pair.code.size();
  // Entry starts are 32-bit, so a longer code text could not be addressed.
  if (code_bytes > 0xFFFFFFFFULL) fatal("transliteration codes exceed 4 GiB");
  std::string codes;
  codes.reserve(code_bytes);
  std::vector<aux_cache::Pair> entries;
  entries.reserve(pairs.size());
  // Equal codes are appended again for each pair, because an entry's code ends where the next one
  // starts. Pairs (ab, 7), (ab, 9), (b, 2) give the text ababb and the entries (0, 7), (2, 9), (4,
  // 2).
  for (const CodePair& pair : pairs) {
    entries.push_back({static_cast<std::uint32_t>(codes.size()), pair.word});
    codes += pair.code;
  }
  std::optional<lexical_prefix_index::Index> prefix_index;
  if (table != nullptr) {
    const auto reading = [&](std::uint32_t i) { return std::string_view(pairs[i].code); };
    auto built = lexical_prefix_index::Index::build(static_cast<std::uint32_t>(pairs.size()), reading, *table,
                                                    nullptr);
    if (!built) fatal("uncancellable transliteration index");
    prefix_index = std::move(built).value();
  }
  return TranslitIndex::owned(std::move(codes), std::move(entries), std::move(prefix_index));
}

}  // namespace ime::translit
