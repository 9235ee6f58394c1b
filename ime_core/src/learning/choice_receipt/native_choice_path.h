#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/sha256.h"
#include "certified/proof_search/arc.h"
#include "chinese/zh_composition/input_piece.h"
#include "chinese/zh_lattice/zh_cand.h"
#include "learning/choice_receipt/choice_query.h"
#include "learning/choice_receipt/owned_input_piece.h"
#include "learning/choice_receipt/receipt_digest.h"

namespace ime::choice_receipt {

// Where on a page a receipt's row came from.
enum class ChoiceOrigin : std::uint8_t { kSentence = 0, kWhole = 1, kPartial = 2 };
// "sentence", "whole" or "partial", as receipts write it.
std::string_view origin_name(ChoiceOrigin origin);

// The engine's receipt for one published candidate row: the row, the word
// arcs and key pieces it was built from, and, once bound, the query it
// answered with a SHA-256 over all of that. The digest is taken when it is
// first read (a selection, an acceptance, a replay), not at binding; a change
// to any covered field after that breaks it, so a receipt that comes back
// altered, or for another query, is recognised and refused. The scores and
// the attached context word are carried but not covered.
struct NativeChoicePath {
  zh_lattice::ZhCand action;
  std::vector<proof_search::Arc> arcs;
  std::vector<OwnedInputTrace> input_traces;  // one per arc, in path order
  std::optional<std::string> context_word;
  std::optional<OwnedChoiceQuery> query;  // absent until bound
  double raw_score = 0;                   // the row's native score before its terminal terms
  double rank_score = 0;                  // and after them
  bool characters_only = false;
  ChoiceOrigin origin = ChoiceOrigin::kSentence;

  using PieceTrace = std::shared_ptr<const std::vector<zh_composition::InputPiece>>;

  // An unbound receipt; every piece is copied into owned form.
  static NativeChoicePath create(zh_lattice::ZhCand action, ChoiceOrigin origin, bool characters_only,
                                 std::vector<proof_search::Arc> arcs,
                                 std::span<const PieceTrace> input_traces, double raw_score,
                                 double rank_score, std::optional<std::string> context_word);

  // Binds the receipt to its query once: "native choice query was already
  // bound" for a second call, which changes nothing.
  Status bind_query(const ChoiceQuery& query);
  // The SHA-256 of the identity text, taken on the first read; zero while
  // unbound.
  Sha256Digest identity() const;
  // Whether the digest was taken yet.
  bool identity_taken() const { return identity_.taken().has_value(); }
  // Bound, and the digest, once taken, still covers the current fields (a
  // receipt whose digest was never read is intact by construction: the
  // digest will be taken over what it holds).
  bool identity_is_valid() const;
  // Bound to a query that asks exactly what `query` asks.
  bool query_matches(const ChoiceQuery& query) const;
  // A valid receipt as an ordinary (not characters-only) row, digest
  // renewed; "invalid native path binding" for an unbound or altered one.
  Result<NativeChoicePath> ordinary_scoring_path() const;

  // The canonical text the digest covers: compact JSON, members in a fixed
  // order.
  std::string identity_json() const;
  // The lower-case hex SHA-256 of the identity text with the action's score
  // set to 0: equal for two receipts of the same choice scored differently.
  // Taken on the first read, as the digest.
  std::string semantic_identity() const;

 private:
  // The identity text with the action scored `score`.
  std::string identity_json_scored(double score) const;

  ReceiptDigest identity_;
  ReceiptDigest semantic_;
};

// Whether two arcs mean the same choice: every field the identity covers,
// of the word id only whether it names a user word.
bool same_arc_semantics(const proof_search::Arc& a, const proof_search::Arc& b);

}  // namespace ime::choice_receipt
