/*
 * Drives the Chinese input functions of the C interface against a small lexicon and an asset file
 * written anew for each test. The fixture encodes the assets, stores them beside the lexicon and
 * keeps their SHA-256, which opening requires. Tests then open a handle, compose keys into JSON
 * and free the handle through its slot. Refusals are read from the last error straight after the
 * call that caused them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <thread>
#include <vector>

#include "chinese/zh_input_preview/input_assets_fixture.h"
#include "data/zh_input_assets/chinese_lexicon_fixture.h"
#include "ime_core.h"
#include "temp_dir.h"

namespace {

using ime::testing::TempDir;

// Copies the text before releasing it, so the caller owns nothing from C. Null becomes an empty
// string, which no expected JSON equals.
std::string take(char* text) {
  std::string copy = text != nullptr ? text : "";
  ime_free_string(text);
  return copy;
}

class ChineseInputCApi : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ime::testing::write_chinese_lexicon(lexicon(), ime::testing::fixture_parent()).ok());
    const auto file =
        ime::testing::assets_of(ime::testing::syllable_priors({{"xian", -1}, {"xi", -2}})).encode();
    ime::testing::write_bytes(assets(), file.value());
    // The digest is taken from the bytes just written, so it matches the file until a test alters
    // it.
    sha_ = ime::sha256(file.value());
  }

  std::string lexicon() const { return (dir_ / "zh.imlx").string(); }
  std::string assets() const { return (dir_ / "zh_input_preview.bin").string(); }
  // The temporary path strings live until the end of the full expression, so their pointers hold
  // during the call.
  ImeChineseInput* open() { return ime_chinese_input_open(lexicon().c_str(), assets().c_str(), sha_.data()); }

  TempDir dir_;
  ime::Sha256Digest sha_{};
};

TEST_F(ChineseInputCApi, OpensComposesAndFrees) {
  ImeChineseInput* input = open();
  ASSERT_NE(input, nullptr) << ime_last_error();
  EXPECT_EQ(take(ime_chinese_input_compose(input, "xian", 0, 0, 0)),
            R"({"keys":"xian","spans":[{"start":0,"end":4,"kind":"syllable","text":"xian"}]})");
  // Layout 1 is the keypad: 9 carries x and 4 carries i, so two keys match the prior "xi" and the
  // span ends at 2.
  EXPECT_EQ(take(ime_chinese_input_compose(input, "94", 1, 0, 1)),
            R"({"keys":"94","spans":[{"start":0,"end":2,"kind":"syllable","text":"xi"}]})");
  // A quote, a backslash and an apostrophe among the keys must come back escaped, or the text
  // would not parse.
  EXPECT_TRUE(nlohmann::json::accept(take(ime_chinese_input_compose(input, "x\"\\'", 0, 0, 0))));
  ime_chinese_input_free(&input);
  EXPECT_EQ(input, nullptr);
  ime_chinese_input_free(&input);  // the slot is empty now: nothing happens
  ime_chinese_input_free(nullptr);
}

TEST_F(ChineseInputCApi, OpenNamesWhatItRefused) {
  struct Case {
    const char* name;
    const char* lexicon;
    const char* assets;
    bool with_sha;
    const char* error;
  };
  // The cases keep bare pointers into these strings, so the strings need names that outlive the
  // loop.
  const std::string lexicon_path = lexicon();
  const std::string asset_path = assets();
  const Case cases[] = {
      {"null lexicon", nullptr, asset_path.c_str(), true, "invalid Chinese input asset paths"},
      {"null assets", lexicon_path.c_str(), nullptr, true, "invalid Chinese input asset paths"},
      {"assets not UTF-8", lexicon_path.c_str(), "\xFF", true, "invalid Chinese input asset paths"},
      {"paths before the digest", nullptr, nullptr, false, "invalid Chinese input asset paths"},
      {"no digest", lexicon_path.c_str(), asset_path.c_str(), false,
       "Chinese input asset requires installed file SHA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ime_chinese_input_open(c.lexicon, c.assets, c.with_sha ? sha_.data() : nullptr), nullptr);
    EXPECT_STREQ(ime_last_error(), c.error);
  }
  // One flipped bit in the expected digest is enough for a refusal, with the file itself
  // untouched.
  ime::Sha256Digest other = sha_;
  other[0] ^= 1;
  EXPECT_EQ(ime_chinese_input_open(lexicon().c_str(), assets().c_str(), other.data()), nullptr);
  EXPECT_STREQ(ime_last_error(), "Chinese input asset file SHA mismatch");
}

TEST_F(ChineseInputCApi, ComposeChecksItsRequestBeforeTheKeys) {
  ImeChineseInput* input = open();
  ASSERT_NE(input, nullptr);
  struct Case {
    const ImeChineseInput* input;
    const char* keys;
    std::uint32_t layout;
    std::uint32_t edit;
    const char* error;
  };
  // The second and third rows are wrong twice, in the layout or edit and in the keys. The request
  // message shows that the keys are looked at last.
  const Case cases[] = {
      {nullptr, "xian", 0, 0, "invalid Chinese input composition request"},
      {input, nullptr, 3, 0, "invalid Chinese input composition request"},
      {input, "\xFF", 0, 2, "invalid Chinese input composition request"},
      {input, nullptr, 0, 0, "null input asset path/key"},
      {input, "xi\xC3", 0, 0, "invalid UTF-8 input asset path/key"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ime_chinese_input_compose(c.input, c.keys, c.layout, 0, c.edit), nullptr);
    EXPECT_STREQ(ime_last_error(), c.error);
  }
  ime_chinese_input_free(&input);
}

TEST_F(ChineseInputCApi, RetainedHandlesOutliveTheFirst) {
  ImeChineseInput* first = open();
  ASSERT_NE(first, nullptr);
  ImeChineseInput* second = ime_chinese_input_retain(first);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  ime_chinese_input_free(&first);
  EXPECT_EQ(take(ime_chinese_input_compose(second, "xian", 0, 0, 0)),
            R"({"keys":"xian","spans":[{"start":0,"end":4,"kind":"syllable","text":"xian"}]})");
  EXPECT_EQ(ime_chinese_input_retain(nullptr), nullptr);
  EXPECT_STREQ(ime_last_error(), "null Chinese input handle");

  // Compositions share the handle from several threads.
  std::vector<std::thread> threads;
  // The vector has its full size before any thread starts, so each thread writes its own element
  // and nothing is reallocated.
  std::vector<std::string> results(4);
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] { results[i] = take(ime_chinese_input_compose(second, "xi'an", 0, 0, 0)); });
  // All threads are joined before the results are read and before the handle they share is freed.
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, results[0]);
  ime_chinese_input_free(&second);
}

}  // namespace
