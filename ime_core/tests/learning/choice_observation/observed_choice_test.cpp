/*
 * Checks when a retained path and its scoring program can be joined into an ObservedChoice, and
 * when two such choices mean the same. The helpers build on one another: path_for makes an unbound
 * path, bound ties it to a query, native wraps steps as a program, and observed joins path and
 * program. Creation needs a path that was bound first and not altered since. Comparison goes by
 * semantic identity, the exact sum of the fixed parts and the feature counts, so a path's own
 * score plays no part in it.
 */
#include "learning/choice_observation/observed_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ime::choice_observation {
namespace {

using choice_receipt::ChoiceOrigin;
using choice_receipt::ChoiceQuery;
using choice_receipt::NativeChoicePath;

// The arc copies the text before the parameter is moved into the path. Its end, 5, is the length
// of "nihao", the query keys that bound uses.
NativeChoicePath path_for(std::string text, double score) {
  proof_search::Arc arc;
  arc.text = text;
  arc.reading = "ni'hao";
  arc.end = 5;
  return NativeChoicePath::create({std::move(text), "ni'hao", std::nullopt, score, 5},
                                  ChoiceOrigin::kSentence, false, {arc}, {}, score, score, std::nullopt);
}

NativeChoicePath bound(NativeChoicePath path) {
  ChoiceQuery query;
  query.keys = "nihao";
  EXPECT_TRUE(path.bind_query(query).ok());
  return path;
}

Step step(std::string word, std::optional<std::string> previous, double model, double extra) {
  return {std::move(word), std::move(previous), model, extra};
}

// There are no terminal terms here, and the false leaves the replace flag off, so step values add
// up.
Program native(std::vector<Step> steps) { return Program{NativeProgram{{}, std::move(steps), false}}; }

ObservedChoice observed(NativeChoicePath path, Program program) {
  auto made = ObservedChoice::create(std::move(path), false, std::move(program));
  EXPECT_TRUE(made.ok()) << made.error().message;
  return std::move(made).value();
}

TEST(ObservedChoice, NeedsABoundIntactPath) {
  const auto unbound = ObservedChoice::create(path_for("你好", -1), true, native({}));
  ASSERT_FALSE(unbound.ok());
  EXPECT_EQ(unbound.error().message, "unbound retained native path");

  NativeChoicePath altered = bound(path_for("你好", -1));
  (void)altered.identity();  // read once, so that a later change shows
  // The text changes after binding, so creation is refused with the same message as for a path
  // that was never bound.
  altered.action.w = "你号";
  const auto refused = ObservedChoice::create(altered, true, native({}));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "unbound retained native path");

  const NativeChoicePath path = bound(path_for("你好", -1));
  const auto made = ObservedChoice::create(path, true, native({step("你好", std::nullopt, -1, 0)}));
  ASSERT_TRUE(made.ok()) << made.error().message;
  EXPECT_EQ(made->semantic, path.semantic_identity());
  EXPECT_TRUE(made->comparable);
}

TEST(ObservedChoice, SameSemanticsNeedsTheSameIdentityFixedPartAndFeatures) {
  const Step ni = step("你", "他", 0.25, 0.5);
  const Step hao = step("好", "你", -0.5, 0.125);
  const ObservedChoice reference = observed(bound(path_for("你好", -1)), native({ni, hao}));
  struct Case {
    const char* name;
    NativeChoicePath path;
    Program program;
    bool same;
  };
  // The reference has the fixed part 0.25 + 0.5 - 0.5 + 0.125 = 0.375 and the features 你, 好, 他>你
  // and 你>好, once each. The other split gives 0.75 - 0.375, again 0.375, so it matches; an extra
  // of 0.25 in place of 0.125 gives 0.5 and does not. The last two cases keep the sum at 0.375 and
  // differ in features alone.
  const std::vector<Case> cases = {
      {"the steps in the other order", bound(path_for("你好", -1)), native({hao, ni}), true},
      {"a path scored otherwise", bound(path_for("你好", -7)), native({ni, hao}), true},
      {"the fixed parts split otherwise", bound(path_for("你好", -1)),
       native({step("你", "他", 0.75, 0), step("好", "你", -0.375, 0)}), true},
      {"a fixed program of the same parts", bound(path_for("你好", -1)),
       Program{FixedProgram{{{"你", "他"}, {"好", "你"}}, 0.75, -0.375}}, true},
      {"another identity", bound(path_for("您好", -1)), native({ni, hao}), false},
      {"another fixed part", bound(path_for("你好", -1)), native({ni, step("好", "你", -0.5, 0.25)}), false},
      {"a feature counted twice", bound(path_for("你好", -1)),
       native({ni, hao, step("好", std::nullopt, 0, 0)}), false},
      {"a pair instead of another", bound(path_for("你好", -1)), native({ni, step("好", "他", -0.5, 0.125)}),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ObservedChoice other = observed(c.path, c.program);
    const Result<bool> same = ObservedChoice::same_semantics(reference, other);
    ASSERT_TRUE(same.ok()) << same.error().message;
    EXPECT_EQ(*same, c.same);
    EXPECT_EQ(*ObservedChoice::same_semantics(other, reference), c.same) << "symmetric";
  }
}

TEST(ObservedChoice, FixedPartsCompareExactlyNotInBinary64) {
  // Confirms the premise: in binary64 both programs below would have the same fixed part.
  ASSERT_EQ(0.1 + 0.2, 0.30000000000000004);
  // Exactly, 0.1 and 0.2 as doubles sum to 10808639105689191/2^55, while the single double in
  // whole is 10808639105689192/2^55.
  const ObservedChoice split =
      observed(bound(path_for("你好", -1)), native({step("你好", std::nullopt, 0.1, 0.2)}));
  const ObservedChoice whole =
      observed(bound(path_for("你好", -1)), native({step("你好", std::nullopt, 0.30000000000000004, 0)}));
  EXPECT_FALSE(*ObservedChoice::same_semantics(split, whole));
}

TEST(ObservedChoice, SameSemanticsPassesOnAFixedPartThatFails) {
  const ObservedChoice finite =
      observed(bound(path_for("你好", -1)), native({step("你好", std::nullopt, -1, 0)}));
  const ObservedChoice infinite =
      observed(bound(path_for("你好", -1)), native({step("你好", std::nullopt, -1, 1.0 / 0.0)}));
  const Result<bool> same = ObservedChoice::same_semantics(finite, infinite);
  ASSERT_FALSE(same.ok());
  EXPECT_EQ(same.error().message, "nonfinite exact input");
  // The same infinite part causes no error here, because differing identities settle the answer
  // before any fixed part is evaluated.
  const ObservedChoice other =
      observed(bound(path_for("您好", -1)), native({step("你好", std::nullopt, -1, 1.0 / 0.0)}));
  EXPECT_FALSE(*ObservedChoice::same_semantics(finite, other)) << "identities are compared first";
}

}  // namespace
}  // namespace ime::choice_observation
