/*
 * Builds the record of one chosen path and gives it two SHA-256 identities over a canonical JSON
 * text. A path is created without a query, is bound to one exactly once, and only then has a full
 * identity. The second identity hashes the same text with the action's score set to zero. Digests
 * are held in memo fields, so code that changes hashed content must forget them. The text is hash
 * input: a change to its key order or format changes the identities.
 */
#include "learning/choice_receipt/native_choice_path.h"

#include <bit>

#include "certified/proof_numeric/bits_hex.h"
#include "certified/proof_numeric/json_text.h"
#include "chinese/zh_composition/composition_json.h"

namespace ime::choice_receipt {
namespace {

using proof_numeric::json_text;

// The one bit of an arc's word that counts in identities and comparisons; the remaining bits are
// an index that depends on the graph.
constexpr std::uint32_t kUserWordBit = 0x80000000u;

const char* boolean(bool value) { return value ? "true" : "false"; }

void append_query(std::string& out, const OwnedChoiceQuery& query) {
  out += "{\"keys\":" + json_text(query.keys);
  out += ",\"layout\":" + std::to_string(query.layout);
  out += ",\"fuzzy_mask\":" + std::to_string(query.fuzzy_mask);
  out += ",\"traditional\":";
  out += boolean(query.traditional);
  out += ",\"context\":[";
  for (std::size_t i = 0; i < query.context.size(); ++i) {
    if (i > 0) out += ',';
    out += json_text(query.context[i]);
  }
  out += "]}";
}

void append_piece(std::string& out, const OwnedInputPiece& piece) {
  out += "{\"start\":" + std::to_string(piece.start);
  out += ",\"end\":" + std::to_string(piece.end);
  out += ",\"kind\":" + json_text(zh_composition::span_kind_name(piece.kind));
  out += ",\"text\":" + json_text(piece.text);
  out += ",\"layout\":" + std::to_string(piece.layout);
  out += ",\"cross\":";
  // A piece without a role gets null whatever its cross number is, so that number cannot affect
  // the digest.
  if (piece.role == zh_composition::CrossRole::kNone) {
    out += "null";
  } else {
    out += "{\"pair\":" + std::to_string(piece.cross);
    out += ",\"side\":";
    out += json_text(piece.role == zh_composition::CrossRole::kLeft ? "head" : "tail");
    out += '}';
  }
  out += '}';
}

}  // namespace

std::string_view origin_name(ChoiceOrigin origin) {
  switch (origin) {
    case ChoiceOrigin::kSentence:
      return "sentence";
    case ChoiceOrigin::kWhole:
      return "whole";
    case ChoiceOrigin::kPartial:
      return "partial";
  }
  // A value outside the enumerators falls back to the sentence name.
  return "sentence";
}

NativeChoicePath NativeChoicePath::create(zh_lattice::ZhCand action, ChoiceOrigin origin,
                                          bool characters_only, std::vector<proof_search::Arc> arcs,
                                          std::span<const PieceTrace> input_traces, double raw_score,
                                          double rank_score, std::optional<std::string> context_word) {
  NativeChoicePath path;
  path.action = std::move(action);
  path.arcs = std::move(arcs);
  for (const PieceTrace& trace : input_traces) {
    std::vector<OwnedInputPiece> owned;
    // A missing trace is stored as an empty list, not skipped, so positions still match those of
    // the input traces.
    if (trace) {
      owned.reserve(trace->size());
      for (const auto& piece : *trace) owned.push_back(OwnedInputPiece::from(piece));
    }
    path.input_traces.push_back(std::make_shared<const std::vector<OwnedInputPiece>>(std::move(owned)));
  }
  path.context_word = std::move(context_word);
  path.raw_score = raw_score;
  path.rank_score = rank_score;
  path.characters_only = characters_only;
  path.origin = origin;
  return path;
}

Status NativeChoicePath::bind_query(const ChoiceQuery& bound) {
  if (query) return fail("native choice query was already bound");
  query = OwnedChoiceQuery::from(bound);
  // The query is part of both hashed texts, so a digest taken before binding would no longer fit.
  identity_.forget();
  semantic_.forget();
  return {};
}

Sha256Digest NativeChoicePath::identity() const {
  // An unbound path yields the default digest, and nothing is put in the memo.
  if (!query) return {};
  return identity_.get([this] { return sha256(identity_json()); });
}

bool NativeChoicePath::identity_is_valid() const {
  if (!query) return false;
  const auto taken = identity_.taken();
  // If a digest was taken, the text is built and hashed again, so a field changed since then makes
  // the path invalid. With none taken there is nothing to contradict, and a bound path passes.
  return !taken || sha256(identity_json()) == *taken;
}

bool NativeChoicePath::query_matches(const ChoiceQuery& other) const {
  return query && query->matches(other);
}

// characters_only is part of the hashed text, so the copy must not answer with digests of its
// source. The validity test comes first, because forgetting them would hide a mismatch.
Result<NativeChoicePath> NativeChoicePath::ordinary_scoring_path() const {
  if (!identity_is_valid()) return fail("invalid native path binding");
  NativeChoicePath copy = *this;
  copy.characters_only = false;
  copy.identity_.forget();
  copy.semantic_.forget();
  return copy;
}

std::string NativeChoicePath::identity_json() const { return identity_json_scored(action.s); }

std::string NativeChoicePath::identity_json_scored(double score) const {
  // Works on a copy so that the score can be replaced in the text while the path's own action
  // stays unchanged.
  zh_lattice::ZhCand scored = action;
  scored.s = score;
  std::string out = "{\"query\":";
  if (query) {
    append_query(out, *query);
  } else {
    out += "null";
  }
  out += ",\"origin\":" + json_text(origin_name(origin));
  out += ",\"characters_only\":";
  out += boolean(characters_only);
  out += ",\"action\":" + zh_lattice::zh_candidates_json(std::span(&scored, 1));
  out += ",\"action_score_bits\":\"" + proof_numeric::bits_hex(scored.s) + '"';
  out += ",\"arcs\":[";
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    if (i > 0) out += ',';
    // The ordinal and the word's index change with the graph, not the choice.
    proof_search::Arc covered = arcs[i];
    covered.ordinal = 0;
    // Keeps the top bit alone: 0x80000005 becomes 0x80000000 and 5 becomes 0. Two graphs that
    // number the same word differently therefore give the same text.
    covered.word &= kUserWordBit;
    out += covered.payload_json();
  }
  out += "],\"input_traces\":[";
  for (std::size_t i = 0; i < input_traces.size(); ++i) {
    if (i > 0) out += ',';
    out += '[';
    // A null pointer and an empty trace both come out as [].
    if (input_traces[i]) {
      for (std::size_t j = 0; j < input_traces[i]->size(); ++j) {
        if (j > 0) out += ',';
        append_piece(out, (*input_traces[i])[j]);
      }
    }
    out += ']';
  }
  out += "]}";
  return out;
}

std::string NativeChoicePath::semantic_identity() const {
  // Whoever reads the meaning relies on the receipt staying as it is now.
  (void)identity();
  // With the score fixed at 0.0, paths that differ only in action.s share this value. It still
  // covers the query, the origin, the arcs and the traces.
  return to_hex(semantic_.get([this] { return sha256(identity_json_scored(0.0)); }));
}

// Leaves out the ordinal and the word index, as the identity text does. The bonus is compared by
// bits, so 0.0 and -0.0 differ while identical NaN patterns match.
bool same_arc_semantics(const proof_search::Arc& a, const proof_search::Arc& b) {
  return (a.word & kUserWordBit) == (b.word & kUserWordBit) && a.start == b.start && a.end == b.end &&
         a.text == b.text && a.reading == b.reading &&
         std::bit_cast<std::uint64_t>(a.bonus) == std::bit_cast<std::uint64_t>(b.bonus) && a.mode == b.mode &&
         a.flags == b.flags && a.exact == b.exact && a.narrow == b.narrow && a.lexical == b.lexical &&
         a.unedited == b.unedited && a.raw_start == b.raw_start && a.raw_end == b.raw_end &&
         a.start_pending == b.start_pending && a.end_pending == b.end_pending &&
         a.syllable_ends == b.syllable_ends;
}

}  // namespace ime::choice_receipt
