#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "corpus.h"
#include "lexicon_writer.h"

namespace tolv::langdata {

// A pair of words the corpus writes fewer times than this is left out: one
// sighting is as often a slip of a translator as a habit of the language.
inline constexpr std::uint64_t kMinPairCount = 2;
// At most this many pairs go into a lexicon, the most used first.
inline constexpr std::size_t kMaxPairs = 100000;

// The word pairs of a count lexicon: the bigram rows, and how many contexts
// (first words) they have.
struct PairRows {
  std::vector<tools::BigramRow> rows;
  std::size_t contexts = 0;
};

// Each pair of `pairs` whose two words `spell` writes as lexicon words (none:
// not a word of the lexicon), the counts of pairs of one spelling added; the
// pairs counted at least kMinPairCount times, at most kMaxPairs, the most
// used first.
PairRows pair_rows(const WordPairs& pairs,
                   const std::function<std::optional<std::string>(const std::string&)>& spell);

// "1234 word pairs after 567 words": what the folder's list of files says of them.
std::string pairs_note(const PairRows& pairs);
// How the pairs were taken, for the folder's notes.
std::string pairs_record_note();

}  // namespace tolv::langdata
