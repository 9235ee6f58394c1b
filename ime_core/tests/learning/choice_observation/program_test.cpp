/*
 * Evaluates scoring programs written as JSON and checks three results of each: its feature counts,
 * its exact rational fixed part and its binary64 score under learnt weights. program_from_json
 * turns a case's text into a native or a fixed Program, and weights supplies the one learnt state
 * that the cases share. The fixed part leaves the weights out, so it can exist where the score
 * overflows. A last test takes the weights from an engine instead of a bare state and expects the
 * same score.
 */
#include "learning/choice_observation/program.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "certified/proof_numeric/outward.h"
#include "engine/engine/engine_fixture.h"
#include "learning/choice_projection/rat_printer.h"
#include "text/json/json_parse.h"

namespace ime::choice_observation {
namespace {

using choice_projection::Rat;
using json::ObjExt;
using signed_choice::Feature;
using signed_choice::SignedChoiceState;

// Programs are written as JSON of the engine's dialect, which has no
// arrays: list entries are the members of an object, in document order. A
// number may be the string "inf", "-inf" or "nan".
//   {"native":{"replace":B,"steps":{"1":{"word":W,"previous":P,"model":X,"extra":Y},..},
//              "terminal":{"1":{"subtract":B,"amount":X},..}}}
//   {"fixed":{"features":{"1":{"word":W,"previous":P},..},"first":X,"second":Y}}
double number(const json::Value* value) {
  // A field left out counts as 0, which lets a case name only the numbers it needs.
  if (value == nullptr) return 0;
  if (value->is_number()) return value->as_number();
  const std::string& text = value->as_string();
  if (text == "inf") return std::numeric_limits<double>::infinity();
  if (text == "-inf") return -std::numeric_limits<double>::infinity();
  EXPECT_EQ(text, "nan");
  return std::numeric_limits<double>::quiet_NaN();
}

// An absent "previous" stays distinct from an empty one: without it a step contributes its word
// feature and no pair feature.
std::optional<std::string> previous_of(const json::Members& entry) {
  const json::Value* previous = ObjExt::field(entry, "previous");
  if (previous == nullptr) return std::nullopt;
  return previous->as_string();
}

// Returns a reference, so the empty result has to be a static that outlives the call. A missing
// list then loops zero times.
const json::Members& members(const json::Members& object, std::string_view key) {
  static const json::Members kNone;
  const json::Value* value = ObjExt::field(object, key);
  return value != nullptr ? value->as_object() : kNone;
}

// Gives nullopt only when the text does not parse or is not an object. "native" is looked up
// first; an object with neither key becomes a fixed program with no features and both parts 0.
// Each step or feature entry must have "word", and each terminal entry "subtract".
std::optional<Program> program_from_json(std::string_view text) {
  const std::optional<json::Value> document = json::parse(text);
  if (!document || !document->is_object()) return std::nullopt;
  const json::Members& root = document->as_object();
  if (const json::Value* native = ObjExt::field(root, "native")) {
    NativeProgram program;
    const json::Members& fields = native->as_object();
    const json::Value* replace = ObjExt::field(fields, "replace");
    program.replace = replace != nullptr && replace->as_bool();
    // Entries are taken in document order and their keys "1", "2" are not read. The order matters,
    // since binary64 additions round differently in another order and a replacing program keeps
    // the last step's value.
    for (const json::Member& step : members(fields, "steps")) {
      const json::Members& entry = step.value.as_object();
      program.steps.push_back({ObjExt::field(entry, "word")->as_string(), previous_of(entry),
                               number(ObjExt::field(entry, "model")), number(ObjExt::field(entry, "extra"))});
    }
    std::vector<terminal_score::TerminalOperation> terms;
    for (const json::Member& term : members(fields, "terminal")) {
      const json::Members& entry = term.value.as_object();
      terms.push_back({ObjExt::field(entry, "subtract")->as_bool(), number(ObjExt::field(entry, "amount"))});
    }
    program.terminal = terminal_score::TerminalScore(terms);
    return Program{std::move(program)};
  }
  const json::Members& fields = members(root, "fixed");
  FixedProgram program;
  for (const json::Member& use : members(fields, "features")) {
    const json::Members& entry = use.value.as_object();
    program.features.push_back({ObjExt::field(entry, "word")->as_string(), previous_of(entry)});
  }
  program.first_fixed = number(ObjExt::field(fields, "first"));
  program.second_fixed = number(ObjExt::field(fields, "second"));
  return Program{std::move(program)};
}

// The learnt weights every case is scored under.
SignedChoiceState weights() {
  // The weights of 我 and 爱 and of their pair are exact in binary64, so cases built on them can be
  // checked by hand. The 0.1 and 0.2 around 你 are not, which is what makes the rounding cases
  // round. A pair not listed, such as 你>你, adds nothing to a score.
  SignedChoiceState state;
  const auto committed = state.commit_local("me", state.frontier(),
                                            {{Feature::word("我"), 0.5},
                                             {Feature::word("爱"), -0.25},
                                             {Feature::word("你"), 0.1},
                                             {Feature::pair("我", "爱"), 0.125},
                                             {Feature::pair("他", "你"), 0.2}});
  EXPECT_TRUE(committed.ok());
  return state;
}

// Writes a word as 我=1 and a pair as 我>爱=1, previous word first. Entries follow the iteration
// order of FeatureCounts, and the expected strings depend on it: words come before pairs in them.
std::string features_text(const Program& program) {
  FeatureCounts counts;
  program.features(counts);
  std::string text;
  for (const auto& [feature, count] : counts) {
    if (!text.empty()) text += ',';
    text += feature.kind == Feature::Kind::kWord ? feature.first : feature.first + ">" + feature.second;
    text += "=" + std::to_string(count);
  }
  return text;
}

// Decimal strings go straight into GMP integers, so no expected value passes through a double.
Rat rat(const char* numerator, const char* denominator) {
  return Rat::make(mpz_class(numerator), mpz_class(denominator));
}

// For each result a case sets either the value or the error and leaves the other empty. The two
// results are independent: a case may expect an exact base together with a failing score.
struct Case {
  const char* name;
  std::string program;
  const char* features;
  std::optional<Rat> base;            // the exact fixed part, or
  const char* base_error;             // why it fails
  std::optional<NativeScore> native;  // compared bit for bit, or
  const char* native_error;           // why it fails
};

constexpr const char* kTwoSteps =
    R"("steps":{"1":{"word":"我","model":-1.5,"extra":0.25},"2":{"word":"爱","previous":"我","model":-2,"extra":0}},)"
    R"("terminal":{"1":{"subtract":false,"amount":0.5},"2":{"subtract":true,"amount":0.125}})";

// The exact parts and the binary64 scores were worked out apart from the
// engine (Python's fractions and floats, in the same order of additions).
TEST(Program, EvaluatesExactlyAndBitForBit) {
  const mpz_class big(1.5e308);  // an integral double, so its value is exact
  // In a NativeScore, path stops before the terminal terms and total includes them: -2.875 + 0.375
  // = -2.5. If only the total overflows, as with the large terminal term, the whole score still
  // fails. Native steps of 1.5e308 twice keep an exact base of 3e308, whereas a fixed program with
  // parts 1e308 and 1e308 has no base, as their sum exceeds the largest double, about 1.8e308.
  const std::vector<Case> cases = {
      {"no steps and no terms", R"({"native":{}})", "", rat("0", "1"), nullptr, NativeScore{0.0, 0.0},
       nullptr},
      // Step values add up: 0.5-1.5+0.25, then -0.25+0.125-2; terms +0.5, -0.125.
      {"steps accumulate", std::string(R"({"native":{"replace":false,)") + kTwoSteps + "}}",
       "我=1,爱=1,我>爱=1", rat("-23", "8"), nullptr, NativeScore{-2.875, -2.5}, nullptr},
      // Each step's value replaces the running score; the fixed part still sums all.
      {"replace flag", std::string(R"({"native":{"replace":true,)") + kTwoSteps + "}}", "我=1,爱=1,我>爱=1",
       rat("-23", "8"), nullptr, NativeScore{-2.125, -1.75}, nullptr},
      // 0.1 + 0.2 rounds in binary64; the fixed part is their exact sum.
      {"rounded score, exact base", R"({"native":{"steps":{"1":{"word":"你","model":0.1,"extra":0.2}}}})",
       "你=1", rat("10808639105689191", "36028797018963968"), nullptr,
       NativeScore{0x1.999999999999ap-2, 0x1.999999999999ap-2}, nullptr},
      {"a word used twice counts twice",
       R"({"native":{"steps":{"1":{"word":"你","previous":"他","model":0.1,"extra":0.2},)"
       R"("2":{"word":"你","previous":"你","model":0.1,"extra":0.2}}}})",
       "你=2,他>你=1,你>你=1", rat("10808639105689191", "18014398509481984"), nullptr, NativeScore{1.0, 1.0},
       nullptr},
      // Only the decoder's order of additions gives the last bit.
      {"the order of additions",
       R"({"native":{"steps":{"1":{"word":"你","previous":"他","model":0.1,"extra":0.1},)"
       R"("2":{"word":"你","model":-0.3,"extra":0.3}}}})",
       "你=2,他>你=1", rat("3602879701896397", "18014398509481984"), nullptr,
       NativeScore{0x1.3333333333334p-1, 0x1.3333333333334p-1}, nullptr},
      {"the fixed order of additions",
       R"({"fixed":{"features":{"1":{"word":"你","previous":"他"},"2":{"word":"你"}},"first":0.1,"second":0.1}})",
       "你=2,他>你=1", rat("3602879701896397", "18014398509481984"), nullptr,
       NativeScore{0x1.3333333333334p-1, 0x1.3333333333334p-1}, nullptr},
      // Features: 0.5, then (-0.25+0.125)+0.5; fixed 1.5-0.25.
      {"fixed program",
       R"({"fixed":{"features":{"1":{"word":"我"},"2":{"word":"爱","previous":"我"}},"first":1.5,"second":-0.25}})",
       "我=1,爱=1,我>爱=1", rat("5", "4"), nullptr, NativeScore{1.625, 1.625}, nullptr},
      {"a score beyond binary64 with an exact fixed part",
       R"({"native":{"steps":{"1":{"word":"我","model":1.5e308},"2":{"word":"我","model":1.5e308}}}})",
       "我=2", Rat::make(big * 2, 1), nullptr, std::nullopt, proof_numeric::kNonfinite},
      {"a terminal term beyond binary64",
       R"({"native":{"steps":{"1":{"word":"我","model":1.5e308}},"terminal":{"1":{"subtract":false,"amount":1.5e308}}}})",
       "我=1", Rat::make(big * 2, 1), nullptr, std::nullopt, proof_numeric::kNonfinite},
      {"fixed part of infinity", R"({"fixed":{"first":"inf","second":0}})", "", std::nullopt,
       proof_numeric::kNonfinite, std::nullopt, proof_numeric::kNonfinite},
      {"fixed parts that overflow together", R"({"fixed":{"first":1e308,"second":1e308}})", "", std::nullopt,
       proof_numeric::kNonfinite, std::nullopt, proof_numeric::kNonfinite},
      {"native part of infinity", R"({"native":{"steps":{"1":{"word":"我","model":"-inf"}}}})", "我=1",
       std::nullopt, "nonfinite exact input", std::nullopt, proof_numeric::kNonfinite},
      {"native part that is not a number", R"({"native":{"steps":{"1":{"word":"我","extra":"nan"}}}})",
       "我=1", std::nullopt, "nonfinite exact input", std::nullopt, proof_numeric::kNonfinite},
  };
  const SignedChoiceState state = weights();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Program> program = program_from_json(c.program);
    ASSERT_TRUE(program.has_value()) << "the fixture's JSON does not parse";
    EXPECT_EQ(features_text(*program), c.features);

    // No weights are passed in: the base depends on the program alone.
    const Result<Rat> base = program->base();
    if (c.base) {
      ASSERT_TRUE(base.ok()) << base.error().message;
      EXPECT_EQ(*base, *c.base);
    } else {
      ASSERT_FALSE(base.ok());
      EXPECT_EQ(base.error().message, c.base_error);
    }
    const Result<NativeScore> native = program->native(state);
    if (c.native) {
      ASSERT_TRUE(native.ok()) << native.error().message;
      // Comparing bits also tells 0.0 from -0.0, which == on doubles would treat as equal; the
      // empty program must give positive zero.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(native->path), std::bit_cast<std::uint64_t>(c.native->path))
          << native->path;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(native->total), std::bit_cast<std::uint64_t>(c.native->total))
          << native->total;
    } else {
      ASSERT_FALSE(native.ok());
      EXPECT_EQ(native.error().message, c.native_error);
    }
  }
}

// Uses the overload that takes an engine and finds the weights in its Chinese choice model.
TEST(Program, ReadsTheWeightsOfAnEngine) {
  testing::LanguageFolder folder;
  engine::Engine engine = folder.shell("zh", {{"我", 1}});
  // Installing the shared weights makes the "steps accumulate" case the reference. Its values are
  // exact binary fractions, so plain equality is enough below.
  engine.zh_choice_model_mut().signed_state = weights();
  const auto program = program_from_json(std::string(R"({"native":{)") + kTwoSteps + "}}");
  ASSERT_TRUE(program.has_value());
  const Result<NativeScore> from_engine = program->native(engine);
  ASSERT_TRUE(from_engine.ok()) << from_engine.error().message;
  EXPECT_EQ(from_engine->path, -2.875);
  EXPECT_EQ(from_engine->total, -2.5);
}

}  // namespace
}  // namespace ime::choice_observation
