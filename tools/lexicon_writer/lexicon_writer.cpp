/*
 * Turns a lexicon source into the bytes of a lexicon file. Words are sorted by text and a word's
 * position becomes its id; n-gram rows are resolved to these ids and gathered in ordered maps, so
 * contexts and rows come out ascending. The header is reserved as zeros and filled in by offset,
 * while the sections are appended one after another, padded to 8 bytes where needed. The checksum
 * goes in last, and version-5 bytes must then pass the format's own checks before they are
 * returned.
 */
#include "lexicon_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <unordered_map>
#include <utility>

#include "base/little_endian.h"
#include "data/format/lexicon_layout.h"
#include "pair_table_writer.h"

namespace tolv::tools {
namespace {

namespace fmt = ime::format;
using Bytes = std::vector<std::uint8_t>;

// One n-gram row by word id; its context is the key of the map that holds it.
struct Row {
  std::uint32_t word;
  std::uint32_t value;
};
using Rows = std::vector<Row>;

// Ids are positions in the sorted word list, so they are valid only for the list given here. The
// texts are copied, and the map does not depend on the list's lifetime.
class WordIds {
 public:
  explicit WordIds(const std::vector<std::string>& sorted) {
    ids_.reserve(sorted.size());
    for (std::uint32_t i = 0; i < sorted.size(); ++i) ids_.emplace(sorted[i], i);
  }
  ime::Result<std::uint32_t> id(const std::string& text) const {
    const auto it = ids_.find(text);
    if (it == ids_.end()) return ime::fail("unknown word in n-gram row: " + text);
    return it->second;
  }
  // An absent context word is legal and becomes kNoWord; a present one must be in the lexicon, or
  // the row fails.
  ime::Result<std::uint32_t> context(const ContextWord& word) const {
    return word ? id(*word) : ime::Result<std::uint32_t>(fmt::kNoWord);
  }

 private:
  std::unordered_map<std::string, std::uint32_t> ids_;
};

// Sorting puts equal words side by side, so one look at neighbours finds a repeat: words 7, 3, 7
// become 3, 7, 7 and are refused. Later steps rely on a word occurring once per context.
template <class Key>
ime::Status sort_rows(std::map<Key, Rows>& levels) {
  for (auto& [key, rows] : levels) {
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.word < b.word; });
    const auto twice = std::adjacent_find(rows.begin(), rows.end(),
                                          [](const Row& a, const Row& b) { return a.word == b.word; });
    if (twice != rows.end()) return ime::fail("duplicate n-gram row");
  }
  return {};
}

// The file under construction. The header counts as part of the bytes, so alignment is measured
// from the start of the file.
class Out {
 public:
  explicit Out(std::size_t header) : bytes_(header, 0) {}
  // Rounds the size up to a multiple of 8 with zero bytes: 45 becomes 48, and 48 stays 48.
  void align() { bytes_.resize((bytes_.size() + 7) & ~std::size_t{7}, 0); }
  template <class T>
  void put(T value) {
    ime::append_le(bytes_, value);
  }
  void put_text(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  void put_bytes(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  // Overwrites in place and never grows the buffer, so the field must lie within the bytes already
  // there. Callers name T to fix the width of the field.
  template <class T>
  void set(std::size_t at, T value) {
    std::memcpy(bytes_.data() + at, &value, sizeof(T));
  }
  Bytes& bytes() { return bytes_; }

 private:
  Bytes bytes_;
};

// word_offsets-style table followed (aligned) by the blob.
void put_texts(Out& out, const std::vector<std::string>& texts) {
  // Offsets are in bytes from the start of the blob, one more than there are texts: "ab" and "c"
  // give 0, 2, 3. Text i runs from offset i to offset i + 1, so the blob needs no separators.
  std::uint32_t offset = 0;
  out.put(offset);
  for (const auto& text : texts) {
    offset += static_cast<std::uint32_t>(text.size());
    out.put(offset);
  }
  out.align();
  for (const auto& text : texts) out.put_text(text);
}

// Offsets count rows, not bytes: contexts with 2 and 3 rows give 0, 2, 5. The caller has written
// the keys by walking the same map, which is what ties offset i to key i. Bigram keys take 4
// bytes, so an odd number of them needs padding before the offsets; trigram keys take 8 and leave
// the alignment as it was.
template <class Key>
void put_row_offsets_and_rows(Out& out, const std::map<Key, Rows>& levels, bool align_offsets) {
  if (align_offsets) out.align();
  std::uint32_t offset = 0;
  out.put(offset);
  for (const auto& [key, rows] : levels) {
    offset += static_cast<std::uint32_t>(rows.size());
    out.put(offset);
  }
  out.align();
  for (const auto& [key, rows] : levels) {
    for (const Row& row : rows) {
      out.put(row.word);
      out.put(row.value);
    }
  }
}

// Writes the sum of the values and the number of rows for each context, in key order. The sum is
// taken in 64 bits so that an overflow is seen instead of wrapping: two rows of 3000000000 make
// 6000000000 and are refused.
template <class Key>
ime::Status put_stats(Out& out, const std::map<Key, Rows>& levels) {
  for (const auto& [key, rows] : levels) {
    std::uint64_t total = 0;
    for (const Row& row : rows) total += row.value;
    if (total > std::numeric_limits<std::uint32_t>::max()) return ime::fail("context total exceeds 32 bits");
    out.put(static_cast<std::uint32_t>(total));
    out.put(static_cast<std::uint32_t>(rows.size()));
  }
  return {};
}

ime::Status check_source(const LexiconSource& s) {
  if (s.version < fmt::kMinVersion || s.version > fmt::kMaxVersion) {
    return ime::fail("unsupported lexicon version " + std::to_string(s.version));
  }
  // The code is later copied into its header field by its own length, so a longer one would run
  // over the bytes behind it. A shorter one leaves zeros after it.
  if (s.lang.size() > fmt::kLangSize) return ime::fail("language code longer than 8 bytes");
  if (s.version == 1 && !s.lang.empty()) return ime::fail("version 1 has no language code");
  if (s.version < 3 && !s.phrases.empty()) return ime::fail("phrases need version 3 or later");
  if (s.kneser_ney && (s.version < 2 || s.version > 4))
    return ime::fail("Kneser-Ney data needs version 2 to 4");
  if (s.version != fmt::kProbabilityVersion && !s.bigram_evidence.empty()) {
    return ime::fail("bigram evidence needs version 5");
  }
  if (s.pair_table && (s.version != fmt::kProbabilityVersion || !s.bigram_evidence.empty()))
    return ime::fail("a pair table needs version 5 and no bigram evidence");
  if (!s.pair_table && !s.bigram_aliases.empty()) return ime::fail("context aliases need a pair table");
  return {};
}

}  // namespace

ime::Result<Bytes> write_lexicon(const LexiconSource& s) {
  IME_TRY(check_source(s));
  const bool probability = s.version == fmt::kProbabilityVersion;

  // Sorts indices rather than the words, since the source is const and each value must stay with
  // its text.
  std::vector<std::size_t> order(s.words.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return s.words[a].text < s.words[b].text; });
  std::vector<std::string> texts;
  std::vector<std::uint32_t> unigrams;
  texts.reserve(order.size());
  unigrams.reserve(order.size());
  for (const std::size_t i : order) {
    // In sorted order a repeated text can only follow its twin.
    if (!texts.empty() && texts.back() == s.words[i].text)
      return ime::fail("duplicate word: " + s.words[i].text);
    texts.push_back(s.words[i].text);
    unigrams.push_back(s.words[i].value);
  }
  const WordIds ids(texts);

  std::map<std::uint32_t, Rows> bigrams;
  for (const BigramRow& row : s.bigrams) {
    IME_TRY_ASSIGN(context, ids.context(row.context));
    IME_TRY_ASSIGN(word, ids.id(row.word));
    bigrams[context].push_back({word, row.value});
  }
  std::map<std::pair<std::uint32_t, std::uint32_t>, Rows> trigrams;
  for (const TrigramRow& row : s.trigrams) {
    IME_TRY_ASSIGN(first, ids.context(row.first));
    IME_TRY_ASSIGN(second, ids.context(row.second));
    IME_TRY_ASSIGN(word, ids.id(row.word));
    trigrams[{first, second}].push_back({word, row.value});
  }
  IME_TRY(sort_rows(bigrams));
  IME_TRY(sort_rows(trigrams));

  std::map<std::uint32_t, Evidence> evidence;
  // Evidence is written by walking the bigram contexts, so an entry for any other context would be
  // dropped without notice; it is an error instead. If a context is given twice, the last value
  // stays.
  for (const auto& [word, value] : s.bigram_evidence) {
    IME_TRY_ASSIGN(context, ids.context(word));
    if (!bigrams.contains(context)) return ime::fail("bigram evidence for a context without rows");
    evidence[context] = value;
  }

  // These counts go into the header and must match the section written below; with a pair table
  // the encoder's own counts replace them.
  std::uint64_t bi_row_count = 0;
  for (const auto& [key, rows] : bigrams) bi_row_count += rows.size();
  std::uint64_t bi_context_count = bigrams.size();
  EncodedPairTable pair_table;
  if (s.pair_table) {
    // The rows are sorted and free of repeats by now, so the encoder gets them by ascending word.
    std::map<std::uint32_t, std::vector<PairRow>> contexts;
    for (const auto& [context, rows] : bigrams)
      for (const Row& row : rows) contexts[context].push_back({row.word, row.value});
    std::map<std::uint32_t, std::uint32_t> aliases;
    for (const auto& [alias, context] : s.bigram_aliases) {
      IME_TRY_ASSIGN(from, ids.context(alias));
      IME_TRY_ASSIGN(to, ids.context(context));
      aliases[from] = to;
    }
    IME_TRY_ASSIGN(encoded, encode_pair_table(contexts, aliases, fmt::kProbabilityScale));
    pair_table = std::move(encoded);
    bi_row_count = pair_table.rows;
    bi_context_count = pair_table.contexts;
  }
  std::uint64_t tri_row_count = 0;
  for (const auto& [key, rows] : trigrams) tri_row_count += rows.size();
  // Summed in 64 bits, as the 32-bit values can together exceed 32 bits.
  std::uint64_t uni_total = 0;
  for (const std::uint32_t value : unigrams) uni_total += value;

  const std::size_t header = fmt::header_size(s.version);
  Out out(header);
  std::memcpy(out.bytes().data(), "IMLX", 4);
  out.set<std::uint32_t>(fmt::kVersionAt, s.version);
  out.set<std::uint32_t>(fmt::kWordCountAt, static_cast<std::uint32_t>(texts.size()));
  out.set<std::uint32_t>(fmt::kBiCtxCountAt, static_cast<std::uint32_t>(bi_context_count));
  out.set<std::uint32_t>(fmt::kBiRowCountAt, static_cast<std::uint32_t>(bi_row_count));
  out.set<std::uint32_t>(fmt::kTriCtxCountAt, static_cast<std::uint32_t>(trigrams.size()));
  out.set<std::uint32_t>(fmt::kTriRowCountAt, static_cast<std::uint32_t>(tri_row_count));
  out.set<std::uint64_t>(fmt::kUniTotalAt, uni_total);
  // Later versions have more header fields, so each group is set only from the version that has
  // it.
  if (s.version >= 2) {
    // Both flags can never be wanted at once: check_source allows Kneser-Ney data for versions 2
    // to 4 only, and a pair table for version 5 only.
    out.set<std::uint32_t>(fmt::kFlagsAt, s.kneser_ney   ? fmt::kFlagKneserNey
                                          : s.pair_table ? fmt::kFlagPairTable
                                                         : 0);
    std::memcpy(out.bytes().data() + fmt::kLangAt, s.lang.data(), s.lang.size());
  }
  if (s.version >= 3)
    out.set<std::uint32_t>(fmt::kPhraseCountAt, static_cast<std::uint32_t>(s.phrases.size()));
  if (probability) {
    out.set<std::uint32_t>(fmt::kModelKindAt, 1);
    out.set<std::uint32_t>(fmt::kProbScaleAt, fmt::kProbabilityScale);
    std::memcpy(out.bytes().data() + fmt::kSourceIdentityAt, s.source_identity.data(),
                s.source_identity.size());
  }

  put_texts(out, texts);
  out.align();
  // Values carry no ids: the value at position i belongs to word id i.
  for (const std::uint32_t value : unigrams) out.put(value);
  out.align();
  if (s.pair_table) {
    out.put_bytes(pair_table.bytes);
  } else {
    for (const auto& [context, rows] : bigrams) out.put(context);
    put_row_offsets_and_rows(out, bigrams, true);
  }
  for (const auto& [pair, rows] : trigrams) {
    out.put(pair.first);
    out.put(pair.second);
  }
  put_row_offsets_and_rows(out, trigrams, false);

  // A word's continuation count is the number of contexts it has a row in, as no context holds it
  // twice: with rows under contexts 1 and 9 it counts 2. The total therefore equals the number of
  // bigram rows.
  if (s.kneser_ney) {
    std::vector<std::uint32_t> continuation(texts.size(), 0);
    for (const auto& [context, rows] : bigrams) {
      for (const Row& row : rows) ++continuation[row.word];
    }
    std::uint64_t cont_total = 0;
    for (const std::uint32_t count : continuation) {
      out.put(count);
      cont_total += count;
    }
    out.align();
    IME_TRY(put_stats(out, bigrams));
    IME_TRY(put_stats(out, trigrams));
    out.set<double>(fmt::kBiDiscountAt, s.kneser_ney->bi_discount);
    out.set<double>(fmt::kTriDiscountAt, s.kneser_ney->tri_discount);
    out.set<std::uint64_t>(fmt::kContTotalAt, cont_total);
  }
  // Every bigram context gets an entry, in key order, because the entries do not name their
  // context. One without evidence gets 1.0 for both numbers.
  if (probability && !s.pair_table) {
    for (const auto& [context, rows] : bigrams) {
      const auto it = evidence.find(context);
      const Evidence value = it == evidence.end() ? Evidence{1.0, 1.0} : it->second;
      out.put(value.total);
      out.put(value.observed);
    }
  }
  // Phrases keep the order of the source and are not checked for repeats; value i belongs to text
  // i.
  if (!s.phrases.empty()) {
    out.align();
    std::vector<std::string> phrase_texts;
    for (const auto& phrase : s.phrases) phrase_texts.push_back(phrase.text);
    put_texts(out, phrase_texts);
    out.align();
    for (const auto& phrase : s.phrases) out.put(phrase.value);
  }

  Bytes bytes = std::move(out.bytes());
  // Has to follow the last change to the bytes, or the checksum would not match them.
  seal_checksum(bytes);
  if (probability) {
    // The engine refuses any version-5 file that fails these checks, so the
    // writer never produces one.
    auto refused = [](const fmt::OpenError& e) {
      return ime::fail("invalid version-5 lexicon: " + e.message());
    };
    if (auto ok = fmt::validate_v5_header(bytes); !ok) return refused(ok.error());
    // The section positions found here are what the remaining checks read by, so this step comes
    // before them.
    auto sections = fmt::segments(bytes, header, false, s.pair_table);
    if (!sections) return refused(sections.error());
    if (auto ok = fmt::validate_v5_structure(bytes, *sections); !ok) return refused(ok.error());
    if (s.pair_table) {
      if (auto ok = fmt::read_pair_table(bytes, *sections); !ok) return refused(ok.error());
    }
    if (auto ok = fmt::validate_plain_words(bytes, *sections); !ok) return refused(ok.error());
  }
  return bytes;
}

ime::Status write_lexicon_file(const std::filesystem::path& path, const LexiconSource& source) {
  // The bytes are complete before the file is opened, so a source that is refused leaves an
  // existing file untouched.
  IME_TRY_ASSIGN(bytes, write_lexicon(source));
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the one test after it covers a failed open, write
  // or flush.
  file.close();
  if (!file) return ime::fail("cannot write " + path.string());
  return {};
}

// Leaves the bytes as they are when they are too short to hold a version, when the version is
// below 2 or unknown, or when the header is cut off. The caller is not told. The first size test
// must come before the version is read, the second before the checksum is stored.
void seal_checksum(std::span<std::uint8_t> file) {
  if (file.size() < fmt::kMinFileSize) return;
  const auto version = ime::load_le<std::uint32_t>(file.data() + fmt::kVersionAt);
  if (version < 2 || version > fmt::kMaxVersion || file.size() < fmt::header_size(version)) return;
  const std::uint64_t checksum = fmt::compute_checksum(file, version);
  std::memcpy(file.data() + fmt::kChecksumAt, &checksum, sizeof checksum);
}

}  // namespace tolv::tools
