#include "data/aux_cache/fingerprint.h"

#include <initializer_list>
#include <string_view>

#include "base/fnv1a.h"
#include "chinese/pinyin/syllable_list.h"
#include "chinese/pinyin/syllable_table.h"

namespace ime::aux_cache {
namespace {

class Fingerprint {
 public:
  void bytes(std::span<const std::uint8_t> data) { state_ = fnv1a64(data, state_); }
  void text(std::string_view data) {
    bytes({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
  }
  template <class T>
  void le(T value) {
    std::uint8_t out[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    bytes(out);
  }
  void values(std::initializer_list<std::uint64_t> list) {
    for (const std::uint64_t value : list) le(value);
  }
  std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_ = kFnv1aOffset;
};

// The language code, then for a probability lexicon the tag of its evidence
// model with its scale and source identity, then the file's checksum: a
// lexicon rewritten with the same counts and identity (new pair rows, other
// weights) is another lexicon.
Fingerprint lexicon_part(const format::Lexicon& lexicon) {
  Fingerprint hash;
  hash.text(lexicon.lang());
  if (const auto& identity = lexicon.source_identity()) {
    hash.text("SourceDiscountedObserved");
    hash.le(lexicon.prob_scale().value_or(0));
    hash.bytes(*identity);
  }
  hash.le(lexicon.checksum());
  return hash;
}

}  // namespace

std::uint64_t core_fingerprint(const format::Lexicon& lexicon) {
  Fingerprint hash = lexicon_part(lexicon);
  // The file version, the counts, then the builders' limits: prefix length,
  // ids per prefix, prediction fallback size, phrases considered, values per
  // abbreviation, keys per phrase, ids per crowded prefix and the words
  // that crowd a prefix.
  hash.values({2, lexicon.word_count(), lexicon.phrase_count(), lexicon.bi_ctx_count(),
               lexicon.tri_ctx_count(), lexicon.uni_total(), 4, 40, 16, 400000, 20, 16, 16, 64});
  return hash.value();
}

std::uint64_t translit_fingerprint(const format::Lexicon& lexicon,
                                   const std::optional<Sha256Digest>& syllable_mapping_identity) {
  Fingerprint hash = lexicon_part(lexicon);
  if (syllable_mapping_identity) hash.bytes(*syllable_mapping_identity);
  hash.values({3, lexicon.word_count(), lexicon.phrase_count(), lexicon.uni_total(), 4, 40, 20, 16, 400000});
  return hash.value();
}

std::uint64_t lattice_fingerprint(const format::Lexicon& lexicon) {
  Fingerprint hash = lexicon_part(lexicon);
  for (const std::string_view syllable : pinyin::kSyllables) {
    hash.le(static_cast<std::uint64_t>(syllable.size()));
    hash.text(syllable);
  }
  hash.values({2, lexicon.word_count(), lexicon.phrase_count(), lexicon.uni_total(), pinyin::kSyllables.size(),
               pinyin::SyllableTable::kIndexEdition});
  return hash.value();
}

}  // namespace ime::aux_cache
