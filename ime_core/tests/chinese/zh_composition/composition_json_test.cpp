/*
 * Checks the exact JSON text written for a composition, and that a cancelled token turns the
 * result into an error.
 */
#include "chinese/zh_composition/composition_json.h"

#include <gtest/gtest.h>

namespace ime::zh_composition {
namespace {

TEST(CompositionJson, WritesEveryKindAndStopsOnAFiredToken) {
  ZhComposition composition{"ni'h", {}};
  const char* texts[] = {"ni", "h", "x", "y", "z", "'"};
  // The number is cast to SpanKind, so this pins the order of the enumerators to their names, from
  // 0 for syllable to 5 for separator. Span i covers i to i + 1; the writer takes these offsets as
  // given and does not compare them with the text's length.
  for (int kind = 0; kind < 6; ++kind) {
    composition.spans.push_back({texts[kind], static_cast<std::uint64_t>(kind),
                                 static_cast<std::uint64_t>(kind + 1), static_cast<SpanKind>(kind)});
  }
  const auto json = zh_composition_json_controlled(composition, nullptr);
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(*json,
            "{\"keys\":\"ni'h\",\"spans\":["
            "{\"start\":0,\"end\":1,\"kind\":\"syllable\",\"text\":\"ni\"},"
            "{\"start\":1,\"end\":2,\"kind\":\"open\",\"text\":\"h\"},"
            "{\"start\":2,\"end\":3,\"kind\":\"abbreviated\",\"text\":\"x\"},"
            "{\"start\":3,\"end\":4,\"kind\":\"corrected\",\"text\":\"y\"},"
            "{\"start\":4,\"end\":5,\"kind\":\"raw\",\"text\":\"z\"},"
            "{\"start\":5,\"end\":6,\"kind\":\"separator\",\"text\":\"'\"}]}");

  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(zh_composition_json_controlled(composition, &token).ok());
  EXPECT_FALSE(zh_composition_json_controlled(ZhComposition{"", {}}, &token).ok())
      << "the token is checked once more after the last span";
}

}  // namespace
}  // namespace ime::zh_composition
