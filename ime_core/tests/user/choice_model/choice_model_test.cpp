/*
 * Pins the JSON form of a choice model and the rules for merging two of them. Most tests build a
 * model from writer records, write it with to_json and read it back through the JSON parser and
 * from_json, so writer and reader are held to one canonical layout. Malformed texts are made by
 * swapping one value in the empty model's text, and each must fail with an exact message. The rest
 * covers state derived from the signed weights, import of legacy words, and merges that report a
 * change, report none, or are refused whole.
 */
#include "user/choice_model/choice_model.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "text/json/json_parse.h"
#include "user/choice_model/registered_reading_eviction.h"

namespace ime::choice_model {
namespace {

using signed_choice::ActorRecord;
using signed_choice::Dyadic;
using signed_choice::Feature;

// This is both the expected output for an empty model and the template that the malformed texts
// are cut from, so a change to the layout has to be made here first.
const char* const kEmptyText =
    R"({"featureContract":"tolv.choice.word-pair.v1","modelRevision":"0","actors":{},)"
    R"("registeredReadings":{},"rejectedCandidates":{},"lastCommit":null})";

// Text that does not parse gets a message of its own. A case that expects a schema message
// therefore fails if its text is broken JSON, instead of passing for the wrong reason.
Result<ChoiceModel> read(const std::string& text) {
  const auto value = json::parse(text);
  if (!value) return fail("not JSON");
  return ChoiceModel::from_json(*value);
}

// Two writers share the word b, with -3 from device-a and 1 from device-b, so its total is -2.
// Several tests below depend on that negative total and on the three readings and arcs that
// overlap it, so changes here reach well beyond the round trip.
ChoiceModel sample_model() {
  ActorRecord writer{"device-a", 3, {}};
  writer.parameters[Feature::word("\xe4\xbd\xa0")] = Dyadic::from_f64(0.75);
  writer.parameters[Feature::word("b")] = Dyadic::from_f64(-3.0);
  // The smallest subnormal double and a value near the top of the range make the exact coefficient
  // and exponent do real work in the round trip.
  writer.parameters[Feature::pair("p", "q")] = Dyadic::from_f64(5e-324);
  writer.parameters[Feature::pair("p", "r")] = Dyadic::from_f64(1e300);
  // The quote in this target has to be escaped on writing and restored on reading.
  writer.parameters[Feature::pair("s", "t\"")] = Dyadic::from_f64(2.0);
  ActorRecord other{"device-b", 1, {{Feature::word("b"), Dyadic::from_f64(1.0)}}};
  ChoiceModel model;
  model.signed_state = *signed_choice::SignedChoiceState::from_records({writer, other});
  model.registered_readings["\xe4\xbd\xa0"] = {"ni", "ni3"};
  model.rejected_candidates = {"x", "y"};
  // The largest 64-bit value has no exact double, so it survives the round trip only because the
  // revision travels as a string.
  model.model_revision = 18446744073709551615u;
  model.last_commit = LastCommit{"owner", 7};
  return model;
}

TEST(ChoiceModel, EmptyModelIsWrittenAsTheSixKeys) {
  EXPECT_EQ(ChoiceModel().to_json(), kEmptyText);
  const auto model = read(kEmptyText);
  ASSERT_TRUE(model.ok()) << model.error().message;
  EXPECT_EQ(*model, ChoiceModel());
}

// Numbers are written as an odd coefficient times a power of two: 1.5 is 3 times 2^-1 and -0.25 is
// -1 times 2^-2. Sets are written as objects whose values are 1, as in the reading r of a.
TEST(ChoiceModel, WritesTheCanonicalLayout) {
  ChoiceModel model;
  ActorRecord writer{"w", 2, {}};
  writer.parameters[Feature::word("a")] = Dyadic::from_f64(1.5);
  writer.parameters[Feature::pair("p", "q")] = Dyadic::from_f64(-0.25);
  model.signed_state = *signed_choice::SignedChoiceState::from_records({writer});
  model.registered_readings["a"] = {"r"};
  model.model_revision = 9;
  model.last_commit = LastCommit{"o", 1};
  EXPECT_EQ(
      model.to_json(),
      R"({"featureContract":"tolv.choice.word-pair.v1","modelRevision":"9","actors":{"w":{"revision":"2",)"
      R"("words":{"a":{"coefficient":"3","exponent":"-1"}},"pairs":{"p":{"q":{"coefficient":"-1",)"
      R"("exponent":"-2"}}}}},"registeredReadings":{"a":{"r":1}},"rejectedCandidates":{},)"
      R"("lastCommit":{"owner":"o","sequence":"1"}})");
}

TEST(ChoiceModel, RoundTripsThroughItsTextByteForByte) {
  const ChoiceModel model = sample_model();
  const std::string text = model.to_json();
  const auto back = read(text);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, model);
  // Comparing the text as well shows that reading loses nothing the writer depends on, such as key
  // order or escapes.
  EXPECT_EQ(back->to_json(), text);
}

// Only the writer's output is canonical in layout; the reader takes the keys in another order and
// with spaces between them. Support values are compared as numbers, so 1.0 and 1e0 both count as
// 1.
TEST(ChoiceModel, AcceptsAnyKeyOrderAndWhitespace) {
  const auto model = read(
      " { \"lastCommit\" : null , \"rejectedCandidates\" : { \"z\" : 1.0 } , \"registeredReadings\" : "
      "{\"w\": "
      "{\"r\": 1e0}},\n\"actors\":{\"a\":{\"pairs\":{},\"words\":{},\"revision\":\"1\"}},"
      "\"modelRevision\":\"18446744073709551615\",\"featureContract\":\"tolv.choice.word-pair.v1\"}");
  ASSERT_TRUE(model.ok()) << model.error().message;
  EXPECT_EQ(model->model_revision, 18446744073709551615u);
  EXPECT_EQ(model->rejected_candidates, std::set<std::string>{"z"});
  // A writer with no words and no pairs is still kept, because its revision is information in
  // itself.
  EXPECT_EQ(model->signed_state.actors().at("a").revision, 1u);
}

// The empty model's text with one member's value replaced.
std::string with(const std::string& key, const std::string& value) {
  std::string text = kEmptyText;
  const std::string marker = "\"" + key + "\":";
  // The value starts right after the colon. The key must be one of those in the empty text, as the
  // search result is used directly.
  const std::size_t start = text.find(marker) + marker.size();
  std::size_t end = start;
  // Depth keeps a nested object together. For actors the scan enters {} at depth 1, returns to 0
  // and stops at the comma behind it. Braces and commas inside strings are not told apart, which
  // is enough here because the empty model's strings hold none.
  int depth = 0;
  while (end < text.size()) {
    const char c = text[end];
    if (c == '{') ++depth;
    if (c == '}') {
      // At depth 0 this brace closes the whole document, which is how the value of the last key,
      // lastCommit, ends.
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) break;
    ++end;
  }
  return text.substr(0, start) + value + text.substr(end);
}

// The arguments are pasted in as raw JSON, so the default revision carries its own quotes. That
// lets a case pass another JSON type or an odd spelling without a second helper.
std::string actor_with(const std::string& words, const std::string& pairs,
                       const std::string& revision = "\"1\"") {
  return with("actors",
              R"({"w":{"revision":)" + revision + R"(,"words":)" + words + R"(,"pairs":)" + pairs + "}}");
}

// Quotes belong to the arguments here too: a case passes "1" in quotes for a valid field and a
// bare 1 to test the type check.
std::string dyadic_text(const std::string& coefficient, const std::string& exponent) {
  return R"({"coefficient":)" + coefficient + R"(,"exponent":)" + exponent + "}";
}

TEST(ChoiceModel, RefusesEveryMalformedDocumentWithItsMessage) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  // Number fields fail in two ways. Text that cannot be read into the integer type is invalid,
  // such as -7 for a revision or 2147483648, one past the 32-bit maximum, for an exponent. Text
  // that can be read but would be written differently is noncanonical, such as 007, +7 or -0. The
  // case with the changed key replaces 17 characters from position 1, which is featureContract
  // with its two quotes.
  const Case cases[] = {
      {"not an object", "1", "choice object required"},
      {"seventh key", std::string(kEmptyText).insert(1, R"("extra":1,)"),
       "choice schema fields differ or repeat"},
      {"missing key",
       R"({"featureContract":"tolv.choice.word-pair.v1","modelRevision":"0","actors":{},)"
       R"("registeredReadings":{},"rejectedCandidates":{}})",
       "choice schema fields differ or repeat"},
      {"key in another case", with("lastCommit", "null").replace(1, 17, "\"FeatureContract\""),
       "choice schema fields differ or repeat"},
      {"other contract", with("featureContract", R"("tolv.choice.word-pair.v2")"),
       "unsupported choice feature contract"},
      {"contract not a string", with("featureContract", "1"), "choice field featureContract must be string"},
      {"revision as number", with("modelRevision", "7"), "choice field modelRevision must be string"},
      {"revision with zeros", with("modelRevision", R"("007")"), "noncanonical choice revision"},
      {"revision with plus", with("modelRevision", R"("+7")"), "noncanonical choice revision"},
      {"revision negative", with("modelRevision", R"("-7")"), "invalid choice revision"},
      {"revision empty", with("modelRevision", R"("")"), "invalid choice revision"},
      {"revision too large", with("modelRevision", R"("18446744073709551616")"), "invalid choice revision"},
      {"actors not object", with("actors", "null"), "choice object required"},
      {"empty writer", with("actors", R"({"":{"revision":"1","words":{},"pairs":{}}})"),
       "empty or NUL choice text"},
      {"actor keys", with("actors", R"({"w":{"revision":"1","words":{}}})"),
       "choice schema fields differ or repeat"},
      {"actor revision zero", actor_with("{}", "{}", "\"0\""), "signed writer revision must be positive"},
      {"actor revision noncanonical", actor_with("{}", "{}", "\"01\""), "noncanonical choice revision"},
      {"empty pair row", actor_with("{}", R"({"p":{}})"), "empty sparse choice pair row"},
      {"pair row not object", actor_with("{}", R"({"p":1})"), "choice object required"},
      {"NUL word", actor_with(R"({"a\u0000":)" + dyadic_text(R"("1")", R"("0")") + "}", "{}"),
       "empty or NUL choice text"},
      {"even coefficient", actor_with(R"({"a":)" + dyadic_text(R"("2")", R"("0")") + "}", "{}"),
       "noncanonical exact dyadic number"},
      {"coefficient beyond bound", actor_with(R"({"a":)" + dyadic_text(R"("3")", R"("1088")") + "}", "{}"),
       "exact contribution exceeds the bound implied by its revision"},
      {"zero contribution", actor_with(R"({"a":)" + dyadic_text(R"("0")", R"("0")") + "}", "{}"),
       "zero contributions must be omitted from sparse rows"},
      {"exponent minus zero", actor_with(R"({"a":)" + dyadic_text(R"("1")", R"("-0")") + "}", "{}"),
       "noncanonical choice exponent"},
      {"exponent plus", actor_with(R"({"a":)" + dyadic_text(R"("1")", R"("+1")") + "}", "{}"),
       "noncanonical choice exponent"},
      {"exponent too large", actor_with(R"({"a":)" + dyadic_text(R"("1")", R"("2147483648")") + "}", "{}"),
       "invalid choice exponent"},
      {"exponent as number", actor_with(R"({"a":)" + dyadic_text(R"("1")", "1") + "}", "{}"),
       "choice field exponent must be string"},
      {"coefficient as number", actor_with(R"({"a":)" + dyadic_text("1", R"("1")") + "}", "{}"),
       "choice field coefficient must be string"},
      {"dyadic extra key", actor_with(R"({"a":{"coefficient":"1","exponent":"0","x":"1"}})", "{}"),
       "choice schema fields differ or repeat"},
      {"empty reading set", with("registeredReadings", R"({"w":{}})"), "invalid reading support row"},
      {"support value 2", with("rejectedCandidates", R"({"x":2})"), "invalid choice support entry"},
      {"support value 1.5", with("rejectedCandidates", R"({"x":1.5})"), "invalid choice support entry"},
      {"support string", with("rejectedCandidates", R"({"x":"1"})"), "invalid choice support entry"},
      {"support true", with("rejectedCandidates", R"({"x":true})"), "invalid choice support entry"},
      {"support empty key", with("rejectedCandidates", R"({"":1})"), "empty or NUL choice text"},
      {"zero sequence", with("lastCommit", R"({"owner":"o","sequence":"0"})"), "zero completed sequence"},
      {"empty owner", with("lastCommit", R"({"owner":"","sequence":"1"})"), "empty or NUL choice text"},
      {"last commit keys", with("lastCommit", R"({"owner":"o"})"), "choice schema fields differ or repeat"},
      {"last commit not object", with("lastCommit", "1"), "choice object required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto model = read(c.text);
    // An accepted text ends the test here, since the next line needs a result that holds an error.
    ASSERT_FALSE(model.ok()) << c.text;
    EXPECT_EQ(model.error().message, c.message) << c.text;
  }
}

TEST(ChoiceModel, ChoiceStateIsDerivedFromTheSignedWeights) {
  const ChoiceModel model = sample_model();
  // Arcs are the words plus the targets of pairs. The left sides p and s are absent, and so are
  // the rejected candidates x and y.
  const std::set<std::string, std::less<>> arcs{"\xe4\xbd\xa0", "b", "q", "r", "t\""};
  EXPECT_EQ(model.registered_arcs(), arcs);
  EXPECT_EQ(model.protected_texts(), arcs);
  // Admission follows from a nonzero total, not a positive one: b counts although its weights add
  // up to -2. The pair targets q, r and t" are arcs but not admitted words.
  EXPECT_EQ(model.admitted_words().size(), 2u);
  EXPECT_TRUE(model.admitted_words().contains("b"));
  // Nothing beyond the six keys is stored, yet a decoded model has the same state.
  const auto decoded = read(model.to_json());
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->registered_arcs(), arcs);
  // Eviction of registered readings spares the registered arcs.
  const std::vector<std::string> keys{"a", "b", "q"};
  // Of the three keys only a is unprotected, so it goes even though it alone has a count.
  EXPECT_EQ(registered_reading_to_evict(keys, model.protected_texts(),
                                                std::unordered_map<std::string, double>{{"a", 5}}),
            "a");
  const std::vector<std::string> arcs_only{"b", "q"};
  // When all keys are protected one is still chosen. Neither has a count, so byte order decides
  // and b goes.
  EXPECT_EQ(registered_reading_to_evict(arcs_only, model.protected_texts(),
                                                std::unordered_map<std::string, double>{}),
            "b");
}

TEST(ChoiceModel, LegacyWordsRegisterReadingsWithPositiveCounts) {
  struct LegacyWord {
    std::string text;
    std::vector<std::pair<std::string, double>> codes;
  };
  // Only r1 has a count above zero; zero, negative and NaN counts are left out. Word b loses its
  // only reading and so gets no row at all, which matters because the reader refuses an empty row.
  const std::vector<LegacyWord> words = {
      {"a", {{"r0", 0.0}, {"r1", 0.5}, {"r2", -1.0}, {"r3", std::nan("")}}},
      {"b", {{"r", 0.0}}},
      {"c", {{"x", 2.0}}},
  };
  const ChoiceModel model = ChoiceModel::from_legacy(words);
  const std::map<std::string, std::set<std::string>> expected = {{"a", {"r1"}}, {"c", {"x"}}};
  EXPECT_EQ(model.registered_readings, expected);
  EXPECT_EQ(model.model_revision, 0u);
  EXPECT_TRUE(model.signed_state.actors().empty());
}

TEST(ChoiceModel, MergeReportsOnlyRealChanges) {
  ChoiceModel model = sample_model();
  // A merge with itself finds nothing new and must say so.
  EXPECT_FALSE(*model.merge_from(model));
  // The model revision and the last commit take no part in a merge. A model that differs only in
  // these two brings no change, and the receiver keeps its own values.
  ChoiceModel newer_revision = model;
  newer_revision.model_revision = 1;
  newer_revision.last_commit = LastCommit{"someone else", 99};
  EXPECT_FALSE(*model.merge_from(newer_revision));
  EXPECT_EQ(model, sample_model());

  // Readings and rejected candidates merge as set unions: nii joins ni and ni3, which makes three.
  // The model revision stays as it was even though the merge reports a change.
  ChoiceModel with_reading = model;
  with_reading.registered_readings["new"] = {"n"};
  with_reading.registered_readings["\xe4\xbd\xa0"].insert("nii");
  with_reading.rejected_candidates.insert("z");
  ASSERT_TRUE(*model.merge_from(with_reading));
  EXPECT_EQ(model.registered_readings.at("\xe4\xbd\xa0").size(), 3u);
  EXPECT_TRUE(model.rejected_candidates.contains("z"));
  EXPECT_EQ(model.model_revision, sample_model().model_revision);

  // A higher revision replaces the writer's record instead of adding to it. For b that gives -3
  // from device-a plus 4 from device-b, so 1; adding the old record as well would give 2. The
  // unknown writer device-c is simply taken over.
  ChoiceModel newer_writer;
  newer_writer.signed_state = *signed_choice::SignedChoiceState::from_records(
      {ActorRecord{"device-b", 2, {{Feature::word("b"), Dyadic::from_f64(4.0)}}},
       ActorRecord{"device-c", 1, {{Feature::word("c"), Dyadic::from_f64(1.0)}}}});
  ASSERT_TRUE(*model.merge_from(newer_writer));
  EXPECT_EQ(model.signed_state.get(Feature::word("b")), 1.0);
  EXPECT_EQ(model.signed_state.get(Feature::word("c")), 1.0);
}

// A fork is one writer with two different records under the same revision: device-b has 1 for b in
// one model and 2 in the other at revision 1. Neither can be called newer, so the merge is
// refused.
TEST(ChoiceModel, MergeRefusesAForkAndChangesNothing) {
  ChoiceModel model = sample_model();
  ChoiceModel fork;
  fork.signed_state = *signed_choice::SignedChoiceState::from_records(
      {ActorRecord{"device-b", 1, {{Feature::word("b"), Dyadic::from_f64(2.0)}}}});
  // This candidate would be accepted on its own. It shows that a refused merge does not leave the
  // unsigned parts half merged.
  fork.rejected_candidates = {"new"};
  const auto merged = model.merge_from(fork);
  ASSERT_FALSE(merged.ok());
  EXPECT_EQ(merged.error().message, "signed writer fork at device-b revision 1");
  EXPECT_EQ(model, sample_model());
}

}  // namespace
}  // namespace ime::choice_model
