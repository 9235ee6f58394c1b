/*
 * Runs the pack functions of the C interface against small packs written into a temporary
 * directory, comparing the returned JSON, the files' digests and the error texts. A successful
 * call hands over a string that take copies and frees. A failed one gives null or -1, and its
 * reason is read from ime_last_error before another engine call is made.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/sha256.h"
#include "data/pack/pack_fixture.h"
#include "ime_core.h"

namespace {

using ime::testing::member;
using ime::testing::TempDir;

// Takes a text the engine returned and frees it.
std::string take(char* text) {
  // The copy has to come before the free, since the text's memory is gone afterwards. Null becomes
  // an empty string, so a failed call shows up as a mismatch instead of a crash.
  std::string copy = text != nullptr ? text : "";
  ime_free_string(text);
  return copy;
}

TEST(PackCApi, MetadataIsOneJsonObjectFromTheHeader) {
  TempDir dir;
  ime::testing::write_bytes(dir / "p.imp", ime::testing::pack_bytes({member("a\"b", "x")}));
  EXPECT_EQ(take(ime_pack_metadata((dir / "p.imp").c_str())),
            R"({"lang":"latin","version":"2024.1","built_at":1717171717})");

  EXPECT_EQ(ime_pack_metadata((dir / "none.imp").c_str()), nullptr);
  EXPECT_STREQ(ime_last_error(), ((dir / "none.imp").string() + ": No such file or directory").c_str());
  // A null path and a path that is not valid UTF-8 (the lone byte FF) get the same message, unlike
  // the missing file above, whose message carries its path.
  EXPECT_EQ(ime_pack_metadata(nullptr), nullptr);
  EXPECT_STREQ(ime_last_error(), "invalid pack path");
  EXPECT_EQ(ime_pack_metadata("\xFF"), nullptr);
  EXPECT_STREQ(ime_last_error(), "invalid pack path");
}

TEST(PackCApi, ExtractHandsBackTheManifestOfTheWrittenFiles) {
  TempDir dir;
  ime::testing::write_bytes(dir / "p.imp", ime::testing::pack_bytes({member("zh.imlx.txt", "lexicon-ish"),
                                                                        member("名字.tsv", "a\tb\n")}));
  char* manifest = nullptr;
  ASSERT_EQ(ime_pack_extract((dir / "p.imp").c_str(), (dir / "out").c_str(), &manifest), 0) << ime_last_error();
  const auto json = nlohmann::json::parse(take(manifest));
  // Comparing parsed values ignores key order and spacing. Sizes count content bytes: "a\tb\n" is
  // 4.
  EXPECT_EQ(json, nlohmann::json::parse(R"({"lang":"latin","version":"2024.1","built_at":1717171717,"files":[
      {"name":"zh.imlx.txt","size":11,"sha256":")" + ime::to_hex(ime::sha256("lexicon-ish")) + R"("},
      {"name":"名字.tsv","size":4,"sha256":")" + ime::to_hex(ime::sha256("a\tb\n")) + R"("}]})"));
}

TEST(PackCApi, ManifestKeysComeInTheirFixedOrder) {
  TempDir dir;
  ime::testing::write_bytes(dir / "p.imp", ime::testing::pack_bytes({member("a", "alpha")}));
  char* manifest = nullptr;
  ASSERT_EQ(ime_pack_extract((dir / "p.imp").c_str(), (dir / "out").c_str(), &manifest), 0);
  // Compared as raw text, because parsed objects would be equal in any key order.
  EXPECT_EQ(take(manifest), R"({"lang":"latin","version":"2024.1","built_at":1717171717,"files":[{"name":"a","size":5,"sha256":")" +
                                ime::to_hex(ime::sha256("alpha")) + R"("}]})");
}

TEST(PackCApi, ExtractFailuresReturnMinusOneAndLeaveTheSlotEmpty) {
  TempDir dir;
  auto bad = member("a", "alpha");
  // The content "alpha" has 5 bytes while the member declares 4, which gives the "5 ≠ 4" in the
  // message below.
  bad.size = 4;
  ime::testing::write_bytes(dir / "bad.imp", ime::testing::pack_bytes({bad}));
  // The slot starts non-null, so finding null afterwards proves that the failing call cleared it.
  char* manifest = reinterpret_cast<char*>(&dir);
  EXPECT_EQ(ime_pack_extract((dir / "bad.imp").c_str(), (dir / "out").c_str(), &manifest), -1);
  EXPECT_EQ(manifest, nullptr);
  EXPECT_STREQ(ime_last_error(), "解压长度不符:5 ≠ 4");
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));

  const std::string pack = (dir / "bad.imp").string();
  // This pack cannot be extracted either, so the message shows that the slot is checked before the
  // contents.
  EXPECT_EQ(ime_pack_extract(pack.c_str(), (dir / "out").c_str(), nullptr), -1);
  EXPECT_STREQ(ime_last_error(), "missing manifest slot");
  EXPECT_EQ(ime_pack_extract(nullptr, "out", &manifest), -1);
  EXPECT_STREQ(ime_last_error(), "invalid pack path");
  EXPECT_EQ(ime_pack_extract(pack.c_str(), "", &manifest), -1);
  EXPECT_STREQ(ime_last_error(), "invalid output directory");
  EXPECT_EQ(manifest, nullptr);
}

}  // namespace
