#include "engine/realtime_product/lead_partial.h"

#include <algorithm>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "certified/proof_search/check.h"
#include "text/utf8.h"

namespace ime::realtime_product {
namespace {

using zh_composition::InputPiece;

bool same_piece(const InputPiece& a, const InputPiece& b) {
  const bool same_text = a.text && b.text ? *a.text == *b.text : a.text == b.text;
  return same_text && a.cross == b.cross && a.role == b.role && a.raw_start == b.raw_start &&
         a.raw_end == b.raw_end && a.layout == b.layout && a.kind == b.kind;
}

// The partial's word and reading are a shorter start of the anchor's, cut
// where one of the anchor's syllables ends.
bool starts_anchor(const Partial& partial, const Explanation& anchor, std::string_view keys) {
  const zh_lattice::ZhCand& p = partial.candidate;
  const zh_lattice::ZhCand& a = anchor.candidate;
  if (utf8::count(p.w) < 2 || p.n == 0 || p.n >= keys.size() || p.n >= a.n) return false;
  if (p.w.size() >= a.w.size() || !a.w.starts_with(p.w)) return false;
  if (!p.p || !a.p || p.p->empty() || !a.p->starts_with(*p.p)) return false;
  return a.p->size() >= p.p->size() + 2 && (*a.p)[p.p->size()] == '\'';
}

// The anchor's words as its arcs hold them, before any conversion for
// display; the arcs were checked to exist.
std::string arc_text(const Decoder& decoder, const Explanation& anchor) {
  if (const auto* whole = std::get_if<WholeOrigin>(&anchor.origin))
    return std::string(decoder.first_arcs()[decoder.firsts()[whole->first_index].arc].text);
  std::string text;
  for (const std::size_t arc : std::get<SentenceOrigin>(anchor.origin).path)
    text += decoder.graph().arcs()[arc].text;
  return text;
}

// The partial's first word is the anchor's first word as the decoder built
// both: the same arc text and reading, ending at a syllable boundary of the
// keys, typed with the pieces the anchor's own path begins with.
Result<bool> first_word_of(const Decoder& decoder, const Partial& partial, const Explanation& anchor,
                           std::string_view anchor_text,
                           std::span<const zh_lattice::SharedPieces> anchor_pieces, std::string_view keys) {
  if (!starts_anchor(partial, anchor, keys)) return false;
  if (partial.first_index >= decoder.firsts().size()) return fail("lead has no prepared first word");
  const std::size_t index = decoder.firsts()[partial.first_index].arc;
  if (index >= decoder.first_arcs().size()) return fail("lead has no native first arc");
  if (index >= decoder.first_arc_syllables().size()) return fail("lead has no native input witness");

  const zh_realtime::WordArc& arc = decoder.first_arcs()[index];
  const zh_lattice::ZhCand& p = partial.candidate;
  // Both are whole UTF-8 texts, so a byte prefix is a prefix of characters.
  if (arc.text.empty() || arc.start_pending || arc.end_pending || arc.raw_end < 0 ||
      static_cast<std::uint64_t>(arc.raw_end) != p.n || !arc.reading || *arc.reading != *p.p ||
      arc.text.size() >= anchor_text.size() || !anchor_text.starts_with(arc.text))
    return false;

  const std::vector<InputPiece>& own = *decoder.first_arc_syllables()[index];
  if (own.empty() || own.back().role == zh_composition::CrossRole::kLeft || own.back().raw_end > p.n)
    return false;
  const std::string_view gap = keys.substr(own.back().raw_end, p.n - own.back().raw_end);
  if (!std::all_of(gap.begin(), gap.end(), [](char c) { return c == '\''; })) return false;

  std::vector<const InputPiece*> path;
  for (const zh_lattice::SharedPieces& word : anchor_pieces)
    for (const InputPiece& piece : *word) path.push_back(&piece);
  if (path.size() <= own.size()) return false;
  for (std::size_t i = 0; i < own.size(); ++i)
    if (!same_piece(own[i], *path[i])) return false;
  return path[own.size()]->raw_start == p.n;
}

}  // namespace

std::vector<std::string> anchor_first_words(const Decoder& decoder, const Explanation& lead,
                                            std::span<const Explanation> near) {
  // Shown as typed, a partial's text is its arc's, which must have two
  // characters to start an anchor.
  const std::size_t fewest = decoder.traditional() == nullptr ? 2 : 1;
  std::set<std::string> starts;
  for (std::size_t a = 0; a <= near.size(); ++a) {
    const std::string text = arc_text(decoder, a == 0 ? lead : near[a - 1]);
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
      utf8::next(text, at);
      if (++characters >= fewest && at < text.size()) starts.insert(text.substr(0, at));
    }
  }
  return {starts.begin(), starts.end()};
}

Result<std::optional<std::size_t>> find_lead_partial(const Decoder& decoder, std::string_view keys,
                                                     const Explanation& lead,
                                                     std::span<const Explanation> near,
                                                     std::span<const Partial> partials,
                                                     const ImeQueryToken* token) {
  for (std::size_t a = 0; a <= near.size(); ++a) {
    const Explanation& anchor = a == 0 ? lead : near[a - 1];
    IME_TRY_ASSIGN(pieces, decoder.input_witness(anchor, token));
    const std::string text = arc_text(decoder, anchor);
    for (std::size_t i = 0; i < partials.size(); ++i) {
      IME_TRY(proof_search::check(token));
      IME_TRY_ASSIGN(found, first_word_of(decoder, partials[i], anchor, text, pieces, keys));
      if (found) return std::optional<std::size_t>(i);
    }
  }
  return std::optional<std::size_t>();
}

}  // namespace ime::realtime_product
