/*
 * Splits a row into its words and decides whether two action references mean the same choice.
 */
#include "learning/choice_event/native_page.h"

#include "learning/choice_event/word_tokens.h"
#include "text/context_list.h"

namespace ime::choice_event {

std::vector<std::string> NativeRow::tokens() const {
  if (candidate.t) return ctx_split(*candidate.t);
  return word_tokens(candidate.w);
}

bool operator==(const NativeActionRef& a, const NativeActionRef& b) {
  if (!a.page()->same_identity(*b.page())) return false;
  const NativeRow& x = a.row();
  const NativeRow& y = b.row();
  // When just one row has a path, its semantic identity is compared with nullopt, so the two
  // differ.
  if (x.path || y.path) return x.semantic() == y.semantic();
  return x.candidate.w == y.candidate.w && x.candidate.n == y.candidate.n && x.candidate.p == y.candidate.p &&
         x.candidate.t == y.candidate.t;
}

}  // namespace ime::choice_event
