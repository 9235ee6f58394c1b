/*
 * Tests the arcs of a search: their total order, their numbering and their JSON form. semantic_cmp
 * compares every field except the ordinal, canonicalize sorts by that order and then writes the
 * positions into the ordinals, and payload_json prints the fields in a fixed sequence. Two small
 * parts, the Fact list and the cancellation check, are tested at the end.
 */
#include "certified/proof_search/arc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "certified/proof_search/check.h"
#include "certified/proof_search/fact.h"

namespace ime::proof_search {
namespace {

// The fields not set here keep their defaults, and each case below raises one of them.
Arc base_arc() {
  Arc arc;
  arc.text = "ni";
  arc.reading = "ni";
  arc.start = 1;
  arc.end = 2;
  arc.word = 5;
  return arc;
}

// Each change makes the arc compare greater than the base; listed in the
// order in which the fields decide, so every earlier field must still win.
TEST(Arc, SemanticOrderComparesFieldsInTheirOrder) {
  struct Case {
    const char* name;
    std::function<void(Arc&)> raise;
  };
  // A new field of Arc that takes part in the order needs an entry at its place in this list. The
  // start case raises the end as well, so that the arc keeps its length of one. In the text bytes
  // case 0xC3 must rank above 'i', 0x69, which holds only if bytes are compared as unsigned.
  const std::vector<Case> cases = {
      {"start",
       [](Arc& a) {
         a.start = 2;
         a.end = 3;
       }},
      {"end", [](Arc& a) { a.end = 3; }},
      {"word", [](Arc& a) { a.word = 6; }},
      {"text bytes", [](Arc& a) { a.text = "n\xc3\xa9"; }},
      {"longer text", [](Arc& a) { a.text = "nia"; }},
      {"reading", [](Arc& a) { a.reading = "nj"; }},
      {"bonus", [](Arc& a) { a.bonus = 0.5; }},
      {"mode", [](Arc& a) { a.mode = 1; }},
      {"flags", [](Arc& a) { a.flags = 1; }},
      {"exact", [](Arc& a) { a.exact = true; }},
      {"narrow", [](Arc& a) { a.narrow = true; }},
      {"lexical", [](Arc& a) { a.lexical = true; }},
      {"unedited", [](Arc& a) { a.unedited = true; }},
      {"raw start", [](Arc& a) { a.raw_start = 1; }},
      {"raw end", [](Arc& a) { a.raw_end = 1; }},
      {"start pending", [](Arc& a) { a.start_pending = true; }},
      {"end pending", [](Arc& a) { a.end_pending = true; }},
      {"syllable ends", [](Arc& a) { a.syllable_ends = {2}; }},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Arc raised = base_arc();
    cases[i].raise(raised);
    EXPECT_EQ(Arc::semantic_cmp(base_arc(), raised), std::strong_ordering::less);
    EXPECT_EQ(Arc::semantic_cmp(raised, base_arc()), std::strong_ordering::greater);
    // A later field raised on the other side cannot outweigh this one.
    for (std::size_t j = i + 1; j < cases.size(); ++j) {
      Arc later = base_arc();
      cases[j].raise(later);
      if (Arc::semantic_cmp(later, base_arc()) == 0) continue;
      EXPECT_EQ(Arc::semantic_cmp(raised, later), std::strong_ordering::greater) << cases[j].name;
    }
  }
}

// A comparison with < would call the two zeros equal, although they print different bonus bits.
// Ordering -0 first keeps equal exactly for arcs whose fields agree bit for bit.
TEST(Arc, SemanticOrderIgnoresTheOrdinalAndOrdersZerosBySign) {
  Arc a = base_arc();
  Arc b = base_arc();
  b.ordinal = 9;
  EXPECT_EQ(Arc::semantic_cmp(a, b), std::strong_ordering::equal);
  a.bonus = -0.0;
  b.bonus = 0.0;
  EXPECT_EQ(Arc::semantic_cmp(a, b), std::strong_ordering::less);
}

TEST(Arc, CanonicalizeSortsAndNumbers) {
  std::vector<Arc> arcs(3, base_arc());
  arcs[0].word = 9;
  arcs[2].word = 1;
  ASSERT_TRUE(Arc::canonicalize(arcs, nullptr).ok());
  EXPECT_EQ(arcs[0].word, 1u);
  EXPECT_EQ(arcs[1].word, 5u);
  EXPECT_EQ(arcs[2].word, 9u);
  for (std::size_t i = 0; i < arcs.size(); ++i) EXPECT_EQ(arcs[i].ordinal, i);

  std::vector<Arc> none;
  EXPECT_TRUE(Arc::canonicalize(none, nullptr).ok());
}

// The arc with word 0 moves to the front, and the two identical arcs take ordinals 1 and 2. Equal
// arcs are kept, not merged.
TEST(Arc, CanonicalizeGivesEqualArcsConsecutiveOrdinals) {
  std::vector<Arc> arcs(3, base_arc());
  arcs[1].word = 0;
  ASSERT_TRUE(Arc::canonicalize(arcs, nullptr).ok());
  EXPECT_EQ(arcs[0].word, 0u);
  EXPECT_EQ(arcs[1].ordinal + 1, arcs[2].ordinal);
  EXPECT_EQ(Arc::semantic_cmp(arcs[1], arcs[2]), std::strong_ordering::equal);
}

// NaN has no place in the order, so the bonuses are checked first. The old ordinals 7 and 8 must
// survive a failed call.
TEST(Arc, CanonicalizeRefusesNonFiniteBonusesBeforeNumbering) {
  for (const double bonus : {NAN, INFINITY, -INFINITY}) {
    std::vector<Arc> arcs(2, base_arc());
    arcs[0].ordinal = 7;
    arcs[1].ordinal = 8;
    arcs[1].bonus = bonus;
    EXPECT_EQ(Arc::canonicalize(arcs, nullptr).error().message,
              "domain_error: nonfinite operation/certificate");
    EXPECT_EQ(arcs[0].ordinal, 7u);
    EXPECT_EQ(arcs[1].ordinal, 8u);
  }
  ImeQueryToken token;
  token.cancel();
  std::vector<Arc> arcs(1, base_arc());
  EXPECT_EQ(Arc::canonicalize(arcs, &token).error().message, "cancelled");
}

TEST(Arc, PayloadJsonWritesEveryFieldInOrder) {
  Arc arc = base_arc();
  arc.ordinal = 3;
  arc.text = "\"\\\r\xc3\xa9";
  arc.bonus = -1.0;
  arc.mode = 2;
  arc.flags = 5;
  arc.lexical = true;
  arc.raw_start = 4;
  arc.raw_end = 6;
  arc.end_pending = true;
  arc.syllable_ends = {2, 4};
  const std::string text = arc.payload_json();
  // The comparison is byte for byte, so spacing counts: there is none between fields, but the
  // syllable ends are separated by a comma and a space.
  EXPECT_EQ(text,
            "{\"ordinal\":3,\"start\":1,\"end\":2,\"word\":5,\"text\":\"\\\"\\\\\\u000d\xc3\xa9\","
            "\"reading\":\"ni\","
            "\"bonus_bits\":\"bff0000000000000\",\"mode\":2,\"flags\":5,\"exact\":false,\"narrow\":false,"
            "\"lexical\":true,\"unedited\":false,\"raw_start\":4,\"raw_end\":6,\"start_pending\":false,"
            "\"end_pending\":true,\"syllable_ends\":[2, 4]}");
  const auto json = nlohmann::json::parse(text);
  EXPECT_EQ(json["text"], "\"\\\r\xc3\xa9");
}

// The bonus is printed as the 16 hex digits of its bits, most significant first. That keeps the
// sign of zero and the smallest subnormal, which a short decimal could lose.
TEST(Arc, PayloadJsonWritesTheBonusBits) {
  const std::pair<double, const char*> cases[] = {{1.0, "3ff0000000000000"},
                                                  {0.0, "0000000000000000"},
                                                  {-0.0, "8000000000000000"},
                                                  {0x1p-1074, "0000000000000001"}};
  for (const auto& [bonus, bits] : cases) {
    Arc arc = base_arc();
    arc.bonus = bonus;
    EXPECT_EQ(nlohmann::json::parse(arc.payload_json())["bonus_bits"], bits);
  }
  EXPECT_NE(base_arc().payload_json().find("\"syllable_ends\":[]}"), std::string::npos);
}

TEST(Fact, JsonListsItsSixFields) {
  EXPECT_EQ((Fact{3, 250, true, false, false, true}.json()), "[3,250,true,false,false,true]");
  EXPECT_EQ(Fact{}.json(), "[0,0,false,false,false,false]");
}

TEST(Check, FailsOnlyOnceTheTokenIsSet) {
  // A null token means the work cannot be cancelled, so the check passes.
  EXPECT_TRUE(check(nullptr).ok());
  ImeQueryToken token;
  EXPECT_TRUE(check(&token).ok());
  token.cancel();
  EXPECT_EQ(check(&token).error().message, "cancelled");
}

}  // namespace
}  // namespace ime::proof_search
