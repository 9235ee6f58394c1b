/*
 * Exercises a receipt that records how one candidate was produced: the query, the chosen row, its
 * arcs and its input pieces. A receipt is created without a query, bound to one once, and then
 * yields a digest of its JSON text on first read. That digest is kept, so later edits to covered
 * fields show up as an invalid identity. A second, semantic digest leaves out the score. Most
 * tests start from one shared sample and change a single thing.
 */
#include "learning/choice_receipt/native_choice_path.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chinese/zh_composition/input_piece_fixture.h"

namespace ime::choice_receipt {
namespace {

using zh_composition::CrossRole;
using zh_composition::InputPiece;
using zh_composition::SpanKind;

// The pair number matters only for a crossed piece; with no role it is dropped and the plain
// fixture is used.
InputPiece piece(std::string text, std::size_t start, std::size_t end, CrossRole role = CrossRole::kNone,
                 std::uint64_t pair = 0) {
  if (role == CrossRole::kNone) return testing::piece(std::move(text), start, end);
  return testing::crossed(testing::piece(std::move(text), start, end, SpanKind::kCorrected), role, pair);
}

// The values are chosen to tell covered fields from ignored ones. The ordinal is nonzero, and the
// word has its high bit, the user-word mark, set over index 5. Syllable ends 2 and 5 are offsets
// in xi'an: xi stops before the apostrophe and an at the end.
proof_search::Arc xian_arc() {
  proof_search::Arc arc;
  arc.text = "西安";
  arc.reading = "xi'an";
  arc.syllable_ends = {2, 5};
  arc.ordinal = 3;
  arc.end = 2;
  arc.bonus = 0.25;
  arc.word = 0x80000005u;
  arc.raw_end = 5;
  arc.exact = true;
  arc.lexical = true;
  arc.unedited = true;
  return arc;
}

ChoiceQuery xian_query() {
  ChoiceQuery query;
  query.keys = "xi'an";
  query.context = {"我\n"};
  query.fuzzy_mask = 5;
  return query;
}

NativeChoicePath xian_path() {
  // The pieces cover 0 to 2 and 3 to 5; the gap is the apostrophe at offset 2.
  const std::vector<NativeChoicePath::PieceTrace> traces{
      std::make_shared<const std::vector<InputPiece>>(std::vector{piece("xi", 0, 2), piece("an", 3, 5)})};
  return NativeChoicePath::create({"西安", "xi'an", std::nullopt, -1.5, 5}, ChoiceOrigin::kSentence, false,
                                  {xian_arc()}, traces, -1.25, -1.5, "我");
}

TEST(NativeChoicePath, IdentityCoversTheQueryRowArcsAndPieces) {
  NativeChoicePath path = xian_path();
  EXPECT_FALSE(path.identity_is_valid()) << "unbound";
  EXPECT_FALSE(path.query_matches(xian_query()));
  // An unbound receipt can still be written, with a null query, but neither validity nor query
  // matching holds for it yet.
  EXPECT_TRUE(path.identity_json().starts_with("{\"query\":null,\"origin\":\"sentence\""));

  ASSERT_TRUE(path.bind_query(xian_query()).ok());
  // The context's line feed is \u000a in the query; a candidate's would be \n.
  const std::string expected =
      R"({"query":{"keys":"xi'an","layout":0,"fuzzy_mask":5,"traditional":false,"context":["我\u000a"]},)"
      R"("origin":"sentence","characters_only":false,"action":[{"w":"西安","s":-1.500000000000,"n":5,"p":"xi'an"}],)"
      R"("action_score_bits":"bff8000000000000","arcs":[{"ordinal":0,"start":0,"end":2,"word":2147483648,)"
      R"("text":"西安","reading":"xi'an","bonus_bits":"3fd0000000000000","mode":0,"flags":0,"exact":true,)"
      R"("narrow":false,"lexical":true,"unedited":true,"raw_start":0,"raw_end":5,"start_pending":false,)"
      R"("end_pending":false,"syllable_ends":[2, 5]}],"input_traces":[[{"start":0,"end":2,"kind":"syllable",)"
      R"("text":"xi","layout":0,"cross":null},{"start":3,"end":5,"kind":"syllable","text":"an","layout":0,)"
      R"("cross":null}]]})";
  EXPECT_EQ(path.identity_json(), expected);
  EXPECT_TRUE(nlohmann::json::accept(path.identity_json()));
  // hashlib.sha256 of the text above: the identity is the same in every run.
  EXPECT_EQ(to_hex(path.identity()), "305b6e3f7fd2db782b592998e618dfaf1fab985bde9c223cf94ed47777642cdd");
  EXPECT_TRUE(path.identity_is_valid());
  EXPECT_TRUE(path.query_matches(xian_query()));
}

TEST(NativeChoicePath, BindsOnceAndNoticesEveryCoveredChange) {
  NativeChoicePath path = xian_path();
  ASSERT_TRUE(path.bind_query(xian_query()).ok());
  // Reading the identity here also fixes the digest that the changes below are checked against.
  const Sha256Digest first = path.identity();
  ChoiceQuery other = xian_query();
  other.keys = "xian";
  const auto again = path.bind_query(other);
  // A refused second bind must leave both the bound query and the digest as they were.
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, "native choice query was already bound");
  EXPECT_EQ(path.identity(), first);
  EXPECT_EQ(path.query->keys, "xi'an");

  struct Change {
    const char* name;
    void (*apply)(NativeChoicePath&);
    bool still_valid;
  };
  // The word rows show the split: 5 loses the user bit and is noticed, while 0x80000009 changes
  // only the index and is not. Ordinal, raw and rank scores and the context word are outside the
  // JSON text, so changing them keeps the receipt valid. A new field in the text needs a row here
  // with false.
  const Change changes[] = {
      {"action text", [](NativeChoicePath& p) { p.action.w = "先"; }, false},
      {"action score", [](NativeChoicePath& p) { p.action.s = -1.4999999; }, false},
      {"arc text", [](NativeChoicePath& p) { p.arcs[0].text = "先"; }, false},
      {"user bit of the word", [](NativeChoicePath& p) { p.arcs[0].word = 5; }, false},
      {"piece text",
       [](NativeChoicePath& p) {
         // Copies of a receipt share the pointer to these constant pieces, so the change builds a
         // new vector and replaces the pointer. The original receipt keeps its own pieces for the
         // next row.
         auto pieces = *p.input_traces[0];
         pieces[1].text = "na";
         p.input_traces[0] = std::make_shared<const std::vector<OwnedInputPiece>>(pieces);
       },
       false},
      {"bound keys", [](NativeChoicePath& p) { p.query->keys = "xian"; }, false},
      {"characters only", [](NativeChoicePath& p) { p.characters_only = true; }, false},
      {"origin", [](NativeChoicePath& p) { p.origin = ChoiceOrigin::kWhole; }, false},
      {"arc ordinal", [](NativeChoicePath& p) { p.arcs[0].ordinal = 9; }, true},
      {"word index", [](NativeChoicePath& p) { p.arcs[0].word = 0x80000009u; }, true},
      {"scores", [](NativeChoicePath& p) { p.raw_score = p.rank_score = 7; }, true},
      {"context word", [](NativeChoicePath& p) { p.context_word.reset(); }, true},
  };
  // Without a stored digest the changed copies would have nothing to be compared with and would
  // pass as valid.
  ASSERT_TRUE(path.identity_taken()) << "read above";
  for (const Change& change : changes) {
    NativeChoicePath changed = path;
    change.apply(changed);
    EXPECT_EQ(changed.identity_is_valid(), change.still_valid) << change.name;
  }
}

TEST(NativeChoicePath, TakesItsDigestsOnTheFirstRead) {
  NativeChoicePath path = xian_path();
  // Before binding, the identity reads as an all-zero digest and not as an error.
  EXPECT_EQ(path.identity(), Sha256Digest{}) << "unbound";
  ASSERT_TRUE(path.bind_query(xian_query()).ok());
  EXPECT_FALSE(path.identity_taken()) << "binding hashes nothing";
  EXPECT_TRUE(path.identity_is_valid());
  EXPECT_FALSE(path.identity_taken()) << "checking an unread receipt hashes nothing";

  // A copy made before the first read hashes its own fields when read.
  NativeChoicePath altered = path;
  altered.action.w = "先";
  // The copy had no digest when its text changed, so its first read covers the altered text. An
  // edit is noticed only after a first read.
  EXPECT_EQ(altered.identity(), sha256(altered.identity_json()));

  const Sha256Digest eager = sha256(path.identity_json());
  EXPECT_EQ(path.identity(), eager);
  EXPECT_TRUE(path.identity_taken());
  NativeChoicePath copy = path;
  EXPECT_TRUE(copy.identity_taken()) << "a copy carries the digest it is checked against";
  copy.action.w = "先";
  EXPECT_FALSE(copy.identity_is_valid());
  // The stored digest is returned as it was, not computed again. That is why a stale copy still
  // reports the old identity and has to be tested with identity_is_valid().
  EXPECT_EQ(copy.identity(), eager);

  NativeChoicePath read_for_meaning = xian_path();
  ASSERT_TRUE(read_for_meaning.bind_query(xian_query()).ok());
  (void)read_for_meaning.semantic_identity();
  // Reading the semantic digest fixes the full one too, otherwise an edit made after this read
  // would go unnoticed.
  EXPECT_TRUE(read_for_meaning.identity_taken()) << "a later change to what was read must show";
}

TEST(NativeChoicePath, QueryMatchesEveryBoundField) {
  NativeChoicePath path = xian_path();
  ASSERT_TRUE(path.bind_query(xian_query()).ok());
  ChoiceQuery asked = xian_query();
  asked.syllable_top_k = 5;  // not kept, not compared
  asked.desired_count = 9;
  EXPECT_TRUE(path.query_matches(asked));
  // Starts from a fresh matching query for each change, so a mismatch can come only from the one
  // field altered.
  const auto differs = [&](void (*change)(ChoiceQuery&)) {
    ChoiceQuery query = xian_query();
    change(query);
    return !path.query_matches(query);
  };
  EXPECT_TRUE(differs([](ChoiceQuery& q) { q.context.push_back("了"); }));
  EXPECT_TRUE(differs([](ChoiceQuery& q) { q.context.clear(); }));
  EXPECT_TRUE(differs([](ChoiceQuery& q) { q.layout = 1; }));
  EXPECT_TRUE(differs([](ChoiceQuery& q) { q.fuzzy_mask = 4; }));
  EXPECT_TRUE(differs([](ChoiceQuery& q) { q.traditional = true; }));
  // Keys are compared as typed; a trailing apostrophe makes a different query.
  EXPECT_TRUE(differs([](ChoiceQuery& q) { q.keys = "xi'an'"; }));
}

TEST(NativeChoicePath, SemanticIdentityIgnoresTheScore) {
  NativeChoicePath a = xian_path();
  NativeChoicePath b = xian_path();
  // Set before binding and before any read, so b takes its digests with the new score already in
  // place.
  b.action.s = 3.75;
  ASSERT_TRUE(a.bind_query(xian_query()).ok());
  ASSERT_TRUE(b.bind_query(xian_query()).ok());
  EXPECT_NE(a.identity(), b.identity());
  EXPECT_EQ(a.semantic_identity(), b.semantic_identity());
  // 64 hex digits are the 32 bytes of a SHA-256 digest.
  EXPECT_EQ(a.semantic_identity().size(), 64u);
  // Each digest is taken over what the receipt holds at its first read.
  const auto changed = [](void (*change)(NativeChoicePath&)) {
    // The change has to come before the first read, since a digest already taken would hide it.
    NativeChoicePath c = xian_path();
    change(c);
    if (!c.bind_query(xian_query()).ok()) throw std::runtime_error("bound twice");
    return c.semantic_identity();
  };
  // The new word keeps the high bit and differs only in its index, so neither edit reaches the
  // semantic digest. The reading does, as the next check shows.
  EXPECT_EQ(a.semantic_identity(), changed([](NativeChoicePath& c) {
    c.arcs[0].ordinal = 1;
    c.arcs[0].word = 0x80000000u;
  }));
  EXPECT_NE(a.semantic_identity(), changed([](NativeChoicePath& c) { c.arcs[0].reading = "xian"; }));
}

TEST(NativeChoicePath, OrdinaryScoringPathClearsCharactersOnly) {
  NativeChoicePath path = xian_path();
  path.characters_only = true;
  // With no query bound there is no valid identity to derive from, so the call fails.
  EXPECT_EQ(path.ordinary_scoring_path().error().message, "invalid native path binding");
  ASSERT_TRUE(path.bind_query(xian_query()).ok());
  const auto ordinary = path.ordinary_scoring_path();
  ASSERT_TRUE(ordinary.ok());
  EXPECT_FALSE(ordinary->characters_only);
  // The result differs in a covered field, so it must carry a digest of its own; keeping the one
  // from path would make it invalid at once.
  EXPECT_TRUE(ordinary->identity_is_valid());
  EXPECT_NE(ordinary->identity(), path.identity());
  // The digest was read just above, so this edit makes the receipt invalid and the same call that
  // worked before is now refused.
  path.action.n = 4;
  EXPECT_EQ(path.ordinary_scoring_path().error().message, "invalid native path binding");
}

TEST(NativeChoicePath, WritesCrossedPiecesAndEmptyLists) {
  // Both halves of a crossing share pair number 7. The left role is written as head and the right
  // as tail, which lets the two be matched up in the text.
  const std::vector<NativeChoicePath::PieceTrace> traces{std::make_shared<const std::vector<InputPiece>>(
      std::vector{piece("xi", 0, 2, CrossRole::kLeft, 7), piece("na", 2, 4, CrossRole::kRight, 7)})};
  NativeChoicePath crossed = NativeChoicePath::create({"a\nb", std::nullopt, "t", 0, 4},
                                                      ChoiceOrigin::kPartial, true, {}, traces, 0, 0, {});
  const std::string json = crossed.identity_json();
  EXPECT_NE(json.find(R"("cross":{"pair":7,"side":"head"})"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("cross":{"pair":7,"side":"tail"})"), std::string::npos) << json;
  // The raw string holds a backslash and an n, so a line feed in a candidate uses the short
  // escape, unlike one in the context. The absent reading is left out entirely, while the t value
  // is written.
  EXPECT_NE(json.find(R"("action":[{"w":"a\nb","s":0.000000000000,"n":4,"t":"t"}])"), std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("origin":"partial","characters_only":true)"), std::string::npos);
  EXPECT_NE(json.find(R"("arcs":[],)"), std::string::npos);
  EXPECT_TRUE(nlohmann::json::accept(json));

  const NativeChoicePath bare = NativeChoicePath::create({"x", std::nullopt, std::nullopt, 1, 1},
                                                         ChoiceOrigin::kWhole, false, {}, {}, 0, 0, {});
  // Empty lists are still written as [], so a receipt without arcs or pieces has the same keys as
  // a full one.
  EXPECT_TRUE(bare.identity_json().ends_with(R"("arcs":[],"input_traces":[]})"));

  // Owned pieces turn back into the decoder's pieces unchanged.
  const InputPiece back = (*crossed.input_traces[0])[1].query_piece();
  EXPECT_EQ(*back.text, "na");
  EXPECT_EQ(back.role, CrossRole::kRight);
  EXPECT_EQ(back.cross, 7u);
  EXPECT_EQ(back.raw_start, 2u);
  EXPECT_EQ(back.raw_end, 4u);
  EXPECT_EQ(back.kind, SpanKind::kCorrected);
}

TEST(NativeChoicePath, OwnedQueryTakesNewKeysAndContext) {
  const OwnedChoiceQuery owned = OwnedChoiceQuery::from(xian_query());
  const OwnedChoiceQuery prospective = owned.with_keys_context("xian", {"你"});
  EXPECT_EQ(prospective.keys, "xian");
  EXPECT_EQ(prospective.context, std::vector<std::string>{"你"});
  // Only keys and context are replaced; the fuzzy mask comes from the original query.
  EXPECT_EQ(prospective.fuzzy_mask, 5u);
  // Passing its own keys and context back gives an equal query, which shows that no other compared
  // field is lost and that the first call left the source unchanged.
  EXPECT_EQ(owned.with_keys_context(owned.keys, owned.context), owned);
}

TEST(SameArcSemantics, ComparesWhatTheIdentityCovers) {
  const proof_search::Arc base = xian_arc();
  proof_search::Arc other = base;
  other.ordinal = 10;
  // Both words have the high bit set and differ only in the index below it, which the comparison
  // ignores, just as the identity does.
  other.word = 0x80000001u;
  EXPECT_TRUE(same_arc_semantics(base, other));
  other.word = 1;
  EXPECT_FALSE(same_arc_semantics(base, other)) << "a lexicon word is not a user word";
  other = base;
  // The two zeros are equal as numbers but differ in the sign bit. The identity text holds the
  // bits of the bonus, so a numeric comparison here would call two arcs the same whose digests
  // differ.
  other.bonus = -0.0;
  proof_search::Arc zero = base;
  zero.bonus = 0.0;
  EXPECT_FALSE(same_arc_semantics(zero, other)) << "bonus compared by bits";
  other = base;
  // A shorter list with an equal first entry must still count as different.
  other.syllable_ends = {2};
  EXPECT_FALSE(same_arc_semantics(base, other));
  other = base;
  other.end_pending = true;
  EXPECT_FALSE(same_arc_semantics(base, other));
}

}  // namespace
}  // namespace ime::choice_receipt
