/*
 * Passes hand-made search arcs to canonical_arcs() and checks the ordered, numbered list it
 * returns along with the piece list of each arc. The fixture supplies an engine with two words and
 * builds the syllable graph for the same keys the arcs claim to cover. Besides order and sharing,
 * the tests cover raw offsets around apostrophes and the refusal of a score that is not finite.
 */
#include "engine/realtime_product/canonical_arcs.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/engine/engine_fixture.h"

namespace ime::realtime_product {
namespace {

using testing::LanguageFolder;
using zh_composition::InputPiece;

// Makes a list of one piece. Each call allocates a new list, so comparing the shared pointers
// later tells which list was picked, not merely whether the contents match.
zh_lattice::SharedPieces pieces(std::string text, std::size_t raw_end) {
  InputPiece piece;
  piece.text = std::make_shared<const std::string>(std::move(text));
  piece.raw_end = raw_end;
  return std::make_shared<const std::vector<InputPiece>>(std::vector<InputPiece>{piece});
}

// Fills in a one-syllable arc, whose first bound is therefore its end. The code is "xian" whatever
// the span, also for the arc that ends at 2.
zh_lattice::WordArc search_arc(std::uint32_t id, std::uint16_t start, std::uint16_t end, double score,
                               zh_lattice::SharedPieces input) {
  zh_lattice::WordArc arc;
  arc.id = id;
  arc.start = start;
  arc.end = end;
  arc.score = score;
  arc.code = std::make_shared<const std::string>("xian");
  arc.pieces = std::move(input);
  arc.bounds[0] = end;
  return arc;
}

class CanonicalArcs : public ::testing::Test {
 protected:
  // Replaces the empty engine from the member initializer with one that knows both words, then
  // loads their readings, which belong to that engine.
  CanonicalArcs() {
    engine_ = folder_.shell("zh", {{"先", 9}, {"西", 5}});
    EXPECT_TRUE(engine_.load_translit(folder_.write("zh_translit.tsv", "先\txian\n西\txi\n")).ok());
  }

  pinyin::SylDag graph(std::string_view keys) const {
    return **pinyin::build_dag_options_controlled(*engine_.assets().zh->table, keys, 0, 0, false,
                                                  pinyin::kTypoNone, nullptr);
  }

  // Must be declared before engine_, whose initializer already calls it.
  LanguageFolder folder_;
  engine::Engine engine_ = folder_.shell("latin", {});
};

TEST_F(CanonicalArcs, OrdersArcsAndSharesTheSmallestPiecesOfAGroup) {
  const std::uint32_t xian = *engine_.assets().lexicon.word_id("先");
  const std::uint32_t xi = *engine_.assets().lexicon.word_id("西");
  const auto longer = pieces("xian", 4);
  const auto shorter = pieces("xian", 3);
  // The first and third arcs agree in word, span and score and differ in their pieces, so they
  // form a group. The arc scored -2.0 stands outside it and keeps its own list, which shows that
  // the score is part of what makes a group.
  std::vector<zh_lattice::WordArc> arcs{
      search_arc(xian, 0, 4, -1.0, longer), search_arc(xi, 0, 2, 0.0, longer),
      search_arc(xian, 0, 4, -1.0, shorter), search_arc(xian, 0, 4, -2.0, longer),
      search_arc(0x80000005, 0, 4, 0.0, longer)};
  auto made = canonical_arcs(engine_, arcs, graph("xian"), "xian", 4, nullptr);
  ASSERT_TRUE(made.ok()) << made.error().message;
  std::vector<std::tuple<std::string, std::size_t, double>> order;
  for (const auto& arc : made->arcs) order.emplace_back(arc.text, arc.end, arc.bonus);
  // Span, then word id (a user word last), then score.
  EXPECT_EQ(order, (std::vector<std::tuple<std::string, std::size_t, double>>{
                       {"西", 2, 0.0}, {"先", 4, -2.0}, {"先", 4, -1.0}, {"先", 4, -1.0}, {"", 4, 0.0}}));
  // Ordinals are handed out after sorting, so they equal the position in the result and not in the
  // input.
  for (std::size_t i = 0; i < made->arcs.size(); ++i) EXPECT_EQ(made->arcs[i].ordinal, i);
  EXPECT_EQ(made->pieces[2], shorter) << "the group's smaller piece list";
  EXPECT_EQ(made->pieces[3], shorter);
  EXPECT_EQ(made->pieces[1], longer);
  EXPECT_TRUE(made->arcs[4].lexical);
  EXPECT_EQ(made->arcs[4].word, 0x80000005u) << "a user index past the list reads as the empty text";
}

TEST_F(CanonicalArcs, MovesRawOffsetsPastTrailingApostrophes) {
  const std::uint32_t xian = *engine_.assets().lexicon.word_id("先");
  // The arc ends at key 4 while the raw text is 6 long; the two apostrophes behind it are added to
  // its raw end.
  const std::vector<zh_lattice::WordArc> arcs{search_arc(xian, 0, 4, 0.0, pieces("xian", 4))};
  auto made = canonical_arcs(engine_, arcs, graph("xian''"), "xian''", 6, nullptr);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->arcs[0].raw_start, 0);
  EXPECT_EQ(made->arcs[0].raw_end, 6) << "only apostrophes follow the last key";
  EXPECT_FALSE(made->arcs[0].start_pending);
}

TEST_F(CanonicalArcs, RefusesANonFiniteScore) {
  // One such score fails the whole call; the arc is not merely dropped.
  const std::vector<zh_lattice::WordArc> arcs{
      search_arc(0, 0, 4, std::numeric_limits<double>::infinity(), pieces("xian", 4))};
  auto made = canonical_arcs(engine_, arcs, graph("xian"), "xian", 4, nullptr);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message, "domain_error: nonfinite operation/certificate");
}

}  // namespace
}  // namespace ime::realtime_product
