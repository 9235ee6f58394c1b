#pragma once

// The words that the lexicon's word pairs lift after the words a decoder
// may have just entered at one node: its exception list there.

#include <cstdint>
#include <vector>

#include "data/format/lexicon.h"

namespace ime::engine::zh_lifted_words {

// A decoder's hypotheses at a node end in one of the words of the arcs that
// end there (or, at the start, in the query's context word): after any of
// them a word the context's pair row lists may rise above the best of its
// span, and every other word keeps its order by share, scaled alike by the
// context's back-off. The list is made on the first question, once for all
// the spans that start at the node.
class LiftedWords {
 public:
  // `contexts` in any order, repeats and ids without rows allowed.
  LiftedWords(const format::Lexicon& lexicon, std::vector<std::uint32_t> contexts)
      : lexicon_(&lexicon), contexts_(std::move(contexts)) {}

  bool contains(std::uint32_t word);

 private:
  const format::Lexicon* lexicon_;
  std::vector<std::uint32_t> contexts_;
  std::vector<std::uint64_t> bits_;  // by word id, once made
  bool made_ = false;
};

}  // namespace ime::engine::zh_lifted_words
