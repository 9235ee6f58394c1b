/*
 * Checks how Mongolian text is classified by encoding and converted between Unicode and the other
 * output encodings. The conversions are compared with each other and by a round trip, not with
 * fixed output strings.
 */
#include "TolvCore/Engine/mvf_encoder.h"

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

TEST(MvfEncoder, DetectsWhichEncodingsATextHolds) {
  EXPECT_EQ(MvfEncoder::detect("plain latin"), MvfEncoder::Detected::none);
  EXPECT_EQ(MvfEncoder::detect("ᠮᠣᠩᠭᠣᠯ"), MvfEncoder::Detected::standard);
  EXPECT_EQ(MvfEncoder::detect("\uE234"), MvfEncoder::Detected::menksoft);
  // One character of each kind is enough to make the whole text mixed.
  EXPECT_EQ(MvfEncoder::detect("\uE234\u1820"), MvfEncoder::Detected::mixed);
  EXPECT_EQ(MvfEncoder::detectedFromCode(3), MvfEncoder::Detected::mixed);
  // Codes outside the known range, here 4 and -1, give no value rather than falling back to
  // `none`.
  EXPECT_FALSE(MvfEncoder::detectedFromCode(4).has_value());
  EXPECT_FALSE(MvfEncoder::detectedFromCode(-1).has_value());
}

TEST(MvfEncoder, EncodesForOutputAndBack) {
  const std::string word = "ᠮᠣᠩᠭᠣᠯ";
  EXPECT_EQ(MvfEncoder::encode(word, MongolianEncoding::unicode), word);
  EXPECT_EQ(MvfEncoder::encode("", MongolianEncoding::menksoft), "");
  const std::string menksoft = MvfEncoder::encode(word, MongolianEncoding::menksoft);
  EXPECT_NE(menksoft, word);
  EXPECT_EQ(MvfEncoder::detect(menksoft), MvfEncoder::Detected::menksoft);
  // The round trip must restore the word exactly, so the conversion may lose nothing for this
  // word.
  EXPECT_EQ(MvfEncoder::toUnicode(menksoft), word);
  EXPECT_EQ(MvfEncoder::encode(word, MongolianEncoding::menksoft), MvfEncoder::toMenksoft(word));
  EXPECT_EQ(MvfEncoder::encode(word, MongolianEncoding::androidLegacy), MvfEncoder::toAndroidLegacy(word));
  EXPECT_EQ(MvfEncoder::encode(word, MongolianEncoding::gb2010), MvfEncoder::toGB2010(word));
}

TEST(MvfEncoder, HandsTheEngineTheTextUpToItsFirstNul) {
  // The length is given because a plain literal would end at the NUL: three letters, the NUL and
  // three UTF-8 bytes for U+1820 make 7. The Mongolian letter behind the NUL must not affect
  // either result.
  const std::string text("abc\0\u1820", 7);
  EXPECT_EQ(MvfEncoder::toUnicode(text), "abc");
  EXPECT_EQ(MvfEncoder::detect(text), MvfEncoder::Detected::none);
}

}  // namespace
}  // namespace tolv::core
