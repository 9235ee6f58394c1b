/*
 * Works out which full readings count for a word and uses that to pick partials and place anchors.
 * Membership is gathered over the decoder's whole and sentence readings, the partial choice looks
 * its words up in that map, and the anchor split takes the kept words and admitted whole words as
 * input. No state is held between calls.
 */
#include "engine/realtime_product/page_choice.h"

#include <map>
#include <utility>

#include "certified/proof_search/check.h"
#include "engine/zh_realtime/word_arc.h"

namespace ime::realtime_product {
namespace {

bool swapped(std::uint8_t flags) { return (flags & zh_realtime::kSwappedFlag) != 0; }
bool unedited(std::uint8_t flags) {
  return (flags & (zh_realtime::kSwappedFlag | zh_realtime::kCorrectedFlag)) == 0;
}

}  // namespace

bool admits(const ProductSelection& selection, const Explanation& reading) {
  const bool marked = swapped(reading.flags);
  // Unless everything is admitted, the reading's swap mark must match the rule: under
  // kAdmitUnswapped the inner comparison is false, so only an unmarked reading passes.
  const bool by_swap = selection.admission == zh_realtime::kAdmitAny ||
                       (selection.admission == zh_realtime::kAdmitSwapped) == marked;
  return by_swap && !(selection.exclude_edited && !unedited(reading.flags));
}

bool is_alternate(const ProductSelection& selection, const Explanation& reading) {
  return selection.alternate && selection.alternate->origin == reading.origin;
}

Result<MembershipMap> collect_membership(const Decoder& decoder, const ProductSelection& selection,
                                         std::span<const std::string_view> words,
                                         const ImeQueryToken* token) {
  MembershipMap membership;
  for (const std::string_view word : words) {
    IME_TRY(proof_search::check(token));
    membership.try_emplace(std::string(word));
  }
  for (const Explanation& whole : decoder.wholes()) {
    IME_TRY(proof_search::check(token));
    const auto found = membership.find(whole.candidate.w);
    // The alternate counts even where the marker rule refuses it.
    if (found == membership.end() || !(admits(selection, whole) || is_alternate(selection, whole))) continue;
    found->second.admitted = true;
    if (unedited(whole.flags)) found->second.unedited = true;
  }
  if (selection.alternate) {
    if (const auto found = membership.find(selection.alternate->candidate.w); found != membership.end())
      found->second.admitted = true;
  }
  for (const Explanation& sentence : decoder.sentences()) {
    IME_TRY(proof_search::check(token));
    const auto found = membership.find(sentence.candidate.w);
    if (found == membership.end()) continue;
    // Sentences pass a looser test than admits(): only kAdmitUnswapped refuses a swapped one, and
    // exclude_edited is not consulted.
    if (selection.admission != zh_realtime::kAdmitUnswapped || !swapped(sentence.flags))
      found->second.admitted = true;
    // An unedited sentence is never swapped, so it has passed the test above and is admitted too.
    if (unedited(sentence.flags)) found->second.unedited = true;
  }
  return membership;
}

Result<WordSet> edited_only_words(const Decoder& decoder, const ProductSelection& selection,
                                  const Explanation* lead, const ImeQueryToken* token) {
  // A word is only such if one of its admitted readings is edited.
  std::vector<std::string_view> words;
  // These loops only gather possible words. A word with one edited and one unedited admitted
  // reading is listed here, then dropped below once its membership shows the unedited one.
  for (const Explanation& whole : decoder.wholes())
    if ((admits(selection, whole) || is_alternate(selection, whole)) && !unedited(whole.flags))
      words.push_back(whole.candidate.w);
  for (const Explanation& sentence : decoder.sentences())
    if ((selection.admission != zh_realtime::kAdmitUnswapped || !swapped(sentence.flags)) &&
        !unedited(sentence.flags))
      words.push_back(sentence.candidate.w);
  if (selection.alternate) words.push_back(selection.alternate->candidate.w);
  IME_TRY_ASSIGN(membership, collect_membership(decoder, selection, words, token));
  WordSet edited;
  for (const auto& [word, found] : membership)
    if (found.admitted && !found.unedited && (lead == nullptr || word != lead->candidate.w)) edited.insert(word);
  return edited;
}

// Works in two passes: the first finds the index of the best partial for each edited word, the
// second moves out the kept rows in their input order.
Result<PartialChoice> choose_partials(std::vector<Partial> partials, const MembershipMap& membership,
                                      const Explanation* lead, const ImeQueryToken* token) {
  std::vector<bool> admitted(partials.size());
  std::map<std::string, std::size_t, std::less<>> best;
  for (std::size_t i = 0; i < partials.size(); ++i) {
    const Partial& partial = partials[i];
    const std::string& word = partial.candidate.w;
    const auto found = membership.find(word);
    if (found == membership.end()) return fail("finite membership target was not collected");
    admitted[i] = found->second.admitted;
    const bool clean = (partial.flags & (zh_realtime::kSwappedFlag | zh_realtime::kInexactFlag)) == 0;
    if (!admitted[i] || (lead != nullptr && word == lead->candidate.w) || !clean) continue;
    IME_TRY(proof_search::check(token));
    // An unedited full reading already shows the word, so no partial competes with it.
    if (found->second.unedited) continue;
    const auto [remembered, inserted] = best.try_emplace(word, i);
    // The strict comparison keeps the earlier of equal scores: for one word scored -5, -3, -3 at
    // indexes 0, 1, 2, index 1 stays.
    if (!inserted && partial.score > partials[remembered->second].score) remembered->second = i;
  }

  PartialChoice choice;
  for (std::size_t i = 0; i < partials.size(); ++i) {
    const auto remembered = best.find(partials[i].candidate.w);
    // A partial of an admitted word survives only at its remembered index; one whose word is not
    // admitted survives without a contest, duplicates included.
    if (!admitted[i] || (remembered != best.end() && remembered->second == i))
      choice.kept.push_back(std::move(partials[i]));
  }
  for (const auto& remembered : best) choice.kept_words.insert(remembered.first);
  return choice;
}

WordSet admitted_whole_words(const Decoder& decoder, const ProductSelection& selection) {
  WordSet words;
  for (const Explanation& whole : decoder.wholes())
    if (admits(selection, whole) || is_alternate(selection, whole)) words.insert(whole.candidate.w);
  return words;
}

AnchorSplit split_anchors(const ProductSelection& selection, const WordSet& kept_words,
                          const WordSet& admitted_wholes, double lead_floor) {
  AnchorSplit split;
  // Index 0 is the lead itself, so it lands in neither list.
  for (std::size_t i = 1; i < selection.anchors.size(); ++i) {
    const Explanation& anchor = selection.anchors[i];
    if (kept_words.contains(anchor.candidate.w)) continue;
    // A distant anchor goes far without using up a near place. With eight close anchors after the
    // lead, the first six are near and the last two far.
    const bool close = admitted_wholes.contains(anchor.candidate.w) || anchor.rank_score >= lead_floor;
    (split.near.size() < kNearAnchors && close ? split.near : split.far).push_back(anchor);
  }
  return split;
}

}  // namespace ime::realtime_product
