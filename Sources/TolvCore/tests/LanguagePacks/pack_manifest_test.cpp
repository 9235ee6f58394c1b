/*
 * Checks how the record of an installed pack and the metadata of a pack file are turned into JSON
 * and back. Most tests start from sample(), a valid manifest that they change in one respect, and
 * compare either the encoded text or the decoded value. Decoding is strict about the type and
 * presence of the known keys and reports one fixed description per fault, which the tests compare
 * word for word. It does not judge the form of a digest; isSHA256() does that separately.
 */
#include "TolvCore/LanguagePacks/pack_manifest.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tolv::core::PackInstaller {
namespace {

// Two digests of valid form. The second uses all sixteen hexadecimal digits.
const std::string kDigestA(64, 'a');
const std::string kDigestB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

Manifest sample() {
  return {.lang = "zh",
          .version = "2024.3",
          .builtAt = 1717171717,
          .files = {{"zh.imlx", 1000, kDigestA}, {"名字.tsv", 4, kDigestB}},
          .bundledArchiveSha256 = kDigestB};
}

TEST(PackManifest, WritesCompactJsonWithTheKeysInFieldOrder) {
  // The text is compared byte for byte, so a change in key order, spacing or escaping shows up
  // here.
  EXPECT_EQ(sample().encode(), R"({"lang":"zh","version":"2024.3","built_at":1717171717,"files":[)"
                               R"({"name":"zh.imlx","size":1000,"sha256":")" +
                                   kDigestA +
                                   R"("},)"
                                   R"({"name":"名字.tsv","size":4,"sha256":")" +
                                   kDigestB +
                                   R"("}],)"
                                   R"("bundled_archive_sha256":")" +
                                   kDigestB + R"("})");

  // Without an archive digest the key is left out and not written as null, while an empty file
  // list is still written as [].
  Manifest withoutArchive = sample();
  withoutArchive.bundledArchiveSha256.reset();
  withoutArchive.files.clear();
  EXPECT_EQ(withoutArchive.encode(), R"({"lang":"zh","version":"2024.3","built_at":1717171717,"files":[]})");
}

TEST(PackManifest, ReadsBackWhatItWrites) {
  Manifest extremes = sample();
  // The smallest and largest 64-bit integers must come back exactly, which a detour through a
  // double would not allow for INT64_MAX.
  extremes.builtAt = INT64_MIN;
  extremes.files.push_back({"big", INT64_MAX, ""});
  // A quote, a slash, a backslash, a line feed and a control character. JSON forbids all but the
  // slash unescaped in a string.
  extremes.version = "\"/\\\n\x01";
  for (Manifest manifest : {sample(), extremes, Manifest{}}) {
    const auto encoded = manifest.encode();
    ASSERT_TRUE(encoded);
    const auto decoded = Manifest::decode(*encoded);
    ASSERT_TRUE(decoded) << decoded.error().description;
    EXPECT_EQ(*decoded, manifest) << *encoded;
  }
}

TEST(PackManifest, ReadsTheKeysInAnyOrderAndIgnoresUnknownOnes) {
  // Unknown keys hold nested values and occur both at the top and inside a file entry, so both
  // levels must skip them. The digests "s" and "d" are accepted as they stand.
  const auto decoded = Manifest::decode(R"({"files":[{"sha256":"s","extra":[1,{"x":2}],"size":3,"name":"n"}],
      "future":{"nested":true},"bundled_archive_sha256":"d","built_at":5,"version":"v","lang":"bo"})");
  ASSERT_TRUE(decoded) << decoded.error().description;
  EXPECT_EQ(*decoded, (Manifest{"bo", "v", 5, {{"n", 3, "s"}}, "d"}));
}

// Null is accepted for this key. For "version" it is an error, as the table of refusals shows.
TEST(PackManifest, AnArchiveDigestThatIsAbsentOrNullIsNone) {
  for (const std::string_view json :
       {R"({"lang":"zh","version":"1","built_at":1,"files":[]})",
        R"({"lang":"zh","version":"1","built_at":1,"files":[],"bundled_archive_sha256":null})"}) {
    const auto decoded = Manifest::decode(json);
    ASSERT_TRUE(decoded) << json;
    EXPECT_EQ(decoded->bundledArchiveSha256, std::nullopt);
  }
}

TEST(PackManifest, RefusesTheWholeFileForOneBadPart) {
  struct Case {
    const char* name;
    std::string json;
    // The full text of the error, not a part of it.
    std::string_view description;
  };
  // The members come without braces, so that a case can append its own "files" before closing the
  // object.
  const std::string head = R"("lang":"zh","version":"1","built_at":1)";
  const std::string file = R"({"name":"zh.imlx","size":3,"sha256":"s"})";
  // Each document has one fault. The limit case for "built_at" is 9223372036854775808, one more
  // than the largest signed 64-bit integer. An entry that lacks a key spoils the whole manifest
  // even after a good entry, so a caller never gets a partial file list. The last case closes its
  // 200 arrays properly, so it is refused for its depth alone.
  const Case cases[] = {
      {"not JSON", "{\"lang\":", "not JSON, or nested too deep"},
      {"empty", "", "not JSON, or nested too deep"},
      {"not an object", "[" + file + "]", "not a JSON object"},
      {"no lang", R"({"version":"1","built_at":1,"files":[]})", R"("lang" is missing)"},
      {"no version", R"({"lang":"zh","built_at":1,"files":[]})", R"("version" is missing)"},
      {"no built_at", R"({"lang":"zh","version":"1","files":[]})", R"("built_at" is missing)"},
      {"no files", "{" + head + "}", R"("files" is missing)"},
      {"lang a number", R"({"lang":7,"version":"1","built_at":1,"files":[]})", R"("lang" is not a text)"},
      {"version null", R"({"lang":"zh","version":null,"built_at":1,"files":[]})",
       R"("version" is not a text)"},
      {"built_at a text", R"({"lang":"zh","version":"1","built_at":"1","files":[]})",
       R"("built_at" is not a 64-bit integer)"},
      {"built_at a fraction", R"({"lang":"zh","version":"1","built_at":1.5,"files":[]})",
       R"("built_at" is not a 64-bit integer)"},
      {"built_at beyond 64 bits", R"({"lang":"zh","version":"1","built_at":9223372036854775808,"files":[]})",
       R"("built_at" is not a 64-bit integer)"},
      {"built_at a Boolean", R"({"lang":"zh","version":"1","built_at":true,"files":[]})",
       R"("built_at" is not a 64-bit integer)"},
      {"files an object", "{" + head + R"(,"files":{"zh.imlx":3}})", R"("files" is not an array)"},
      {"entry not an object", "{" + head + R"(,"files":["zh.imlx"]})",
       R"("files" holds an entry that is not an object)"},
      {"entry without size", "{" + head + R"(,"files":[{"name":"a","sha256":"s"}]})", R"("size" is missing)"},
      {"size a text", "{" + head + R"(,"files":[{"name":"a","size":"3","sha256":"s"}]})",
       R"("size" is not a 64-bit integer)"},
      {"name a number", "{" + head + R"(,"files":[{"name":1,"size":3,"sha256":"s"}]})",
       R"("name" is not a text)"},
      {"bad entry after a good one", "{" + head + R"(,"files":[)" + file + R"(,{"name":"b","size":1}]})",
       R"("sha256" is missing)"},
      {"archive digest a number", "{" + head + R"(,"files":[],"bundled_archive_sha256":5})",
       R"("bundled_archive_sha256" is not a text)"},
      {"text not UTF-8", "{" + head + R"(,"files":[{"name":")" + "\xFF" + R"(","size":3,"sha256":"s"}]})",
       "not JSON, or nested too deep"},
      {"nested too deep",
       "{" + head + R"(,"files":[],"x":)" + std::string(200, '[') + std::string(200, ']') + "}",
       "not JSON, or nested too deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = Manifest::decode(c.json);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().description, c.description);
  }
}

TEST(PackManifest, EncodingFailsOnlyOnATextThatIsNotUtf8) {
  Manifest manifest = sample();
  // The byte C3 opens a two-byte UTF-8 sequence, but "(" is 28 and no continuation byte. One such
  // name leaves the whole manifest without an encoding.
  manifest.files[1].name = "\xC3(";
  EXPECT_EQ(manifest.encode(), std::nullopt);
}

TEST(PackMetadata, DecodesTheEnginesAnswer) {
  const auto decoded = Metadata::decode(R"({"lang":"latin","version":"2024.1","built_at":1717171717})");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, (Metadata{"latin", "2024.1", 1717171717}));
  // metadata() takes the language, version and build time out of a manifest, in a form that can be
  // compared with what a pack file states.
  EXPECT_EQ(sample().metadata(), (Metadata{"zh", "2024.3", 1717171717}));

  EXPECT_FALSE(Metadata::decode(R"({"lang":"latin","version":"2024.1"})"));
  EXPECT_FALSE(Metadata::decode(R"({"lang":"latin","version":2024,"built_at":1})"));
  // This number is 2^64 - 1. It would fit an unsigned integer, but build times are signed, so it
  // is refused and not wrapped to -1.
  EXPECT_FALSE(Metadata::decode(R"({"lang":"latin","version":"2024.1","built_at":18446744073709551615})"));
}

TEST(PackManifest, DigestsAreExactlySixtyFourLowerCaseHexDigits) {
  struct Case {
    std::string text;
    bool valid;
  };
  // The cases just beside the limit have 63 and 65 digits. Others have the right length of 64 with
  // one wrong character at the end: "g", a space, or a zero byte, which a std::string counts like
  // any other. Upper-case digits are refused too, so digests can be compared as plain text.
  const Case cases[] = {
      {kDigestA, true},
      {kDigestB, true},
      {std::string(64, '0'), true},
      {std::string(63, 'a'), false},
      {std::string(65, 'a'), false},
      {"", false},
      {"0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef", false},
      {std::string(63, 'a') + "g", false},
      {std::string(63, 'a') + " ", false},
      {std::string(63, 'a') + '\0', false},
      // 64 bytes, but 32 characters of two bytes each.
      {[] {
         // Counted in bytes the text has the right length, so it has to fail on its characters.
         std::string text;
         for (int i = 0; i < 32; ++i) text += "é";
         return text;
       }(),
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSHA256(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace tolv::core::PackInstaller
