/*
 * Checks how engine parameters are read from JSON: a value replaces the default only if its JSON
 * type fits, and otherwise the default stays and no error is raised. The first test calls the four
 * typed readers directly, and the others go through the functions that fill the single-language
 * and multi-language structs. The multi-language struct is also turned into text, one key=value to
 * a line, and compared piece by piece.
 */
#include "engine/nuvesk_ocr_params.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace nuvesk::ocr {
namespace {

// parse throws on malformed text, so a slip in a test's JSON fails the test instead of passing as
// a set of defaults.
nlohmann::json Json(const char* text) { return nlohmann::json::parse(text); }

TEST(NuveskOcrTools, TakesAValueOnlyOfTheKeysType) {
  struct Case {
    const char* name;
    const char* params;
    int int_value;
    float float_value;
    bool bool_value;
    std::string string_value;
  };
  // A row that repeats 7, 0.5, false or "keep" expects that variable to be left alone. 4294967297
  // is 2^32 + 1 and would turn into 1 if merely cut to 32 bits, so the 7 in that row shows that it
  // was refused.
  const Case cases[] = {
      {"defaults without the keys", R"({})", 7, 0.5f, false, "keep"},
      {"every type right", R"({"i": 3, "f": 1.25, "b": true, "s": "new"})", 3, 1.25f, true, "new"},
      {"an integer is no float", R"({"f": 1})", 7, 0.5f, false, "keep"},
      {"an exponent makes a float", R"({"f": 2e1})", 7, 20.0f, false, "keep"},
      {"a float is no integer", R"({"i": 1.0})", 7, 0.5f, false, "keep"},
      {"numbers and strings are no booleans", R"({"b": 1, "s": 5})", 7, 0.5f, false, "keep"},
      {"string true is no boolean", R"({"b": "true"})", 7, 0.5f, false, "keep"},
      {"negative integer", R"({"i": -1})", -1, 0.5f, false, "keep"},
      {"integer beyond 32 bits", R"({"i": 4294967297})", 7, 0.5f, false, "keep"},
      {"params that are no object", R"([1, 2])", 7, 0.5f, false, "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const nlohmann::json params = Json(c.params);
    // The readers write through a reference and leave the variable untouched on a mismatch, so
    // these starting values act as the defaults and must agree with the rows above.
    int i = 7;
    float f = 0.5f;
    bool b = false;
    std::string s = "keep";
    NuveskOcrTools::ReadIntParam(params, "i", i);
    NuveskOcrTools::ReadFloatParam(params, "f", f);
    NuveskOcrTools::ReadBoolParam(params, "b", b);
    NuveskOcrTools::ReadStringParam(params, "s", s);
    EXPECT_EQ(i, c.int_value);
    EXPECT_EQ(f, c.float_value);
    EXPECT_EQ(b, c.bool_value);
    EXPECT_EQ(s, c.string_value);
  }
}

TEST(SingleLanguageParams, ReadsItsKeysOverTheDefaults) {
  // A default-constructed json is null, not an empty object; reading it must still give a full set
  // of defaults.
  const SingleLanguageParams defaults = ReadSingleLanguageParams(nlohmann::json());
  EXPECT_EQ(defaults.thread_number, 1);
  EXPECT_EQ(defaults.cls_batch_size, 1);
  EXPECT_EQ(defaults.rec_batch_size, 6);
  EXPECT_EQ(defaults.max_side_len, 960);
  EXPECT_EQ(defaults.det_db_box_thresh, 0.6);
  EXPECT_EQ(defaults.det_db_score_mode, "slow");
  EXPECT_EQ(defaults.cls_thresh, 0.9f);
  EXPECT_EQ(defaults.cls_crop_if_large, 0);
  EXPECT_EQ(defaults.det_text_height, 0.0f);
  EXPECT_EQ(defaults.line_end_margin, 0.0f);
  EXPECT_EQ(defaults.cls_sample_lines, 0);
  EXPECT_FALSE(defaults.rec_batch_equal_widths);

  const SingleLanguageParams read = ReadSingleLanguageParams(Json(
      R"({"thread_number": 2, "det_db_box_thresh": 1, "det_db_unclip_ratio": 2.0, "use_dilation": 3,
          "det_db_score_mode": "fast", "cls_thresh": 0.99, "cls_crop_if_large": 1, "det_text_height": 10.5,
          "line_end_margin": 0.15, "cls_sample_lines": 3,
          "rec_batch_equal_widths": true})"));
  EXPECT_EQ(read.thread_number, 2);
  EXPECT_EQ(read.det_db_box_thresh, 0.6);  // 1 is an integer
  // Taken because the JSON has 2.0; written as 2 it would be ignored like the threshold above.
  EXPECT_EQ(read.det_db_unclip_ratio, 2.0);
  // An integer setting in spite of its name, so 3 is kept as it is.
  EXPECT_EQ(read.use_dilation, 3);
  EXPECT_EQ(read.det_db_score_mode, "fast");
  // The value was narrowed to float, and the double 0.99 would not equal it. det_db_box_thresh
  // keeps double precision and is compared with a plain 0.6.
  EXPECT_EQ(read.cls_thresh, 0.99f);
  EXPECT_EQ(read.cls_crop_if_large, 1);
  EXPECT_EQ(read.det_text_height, 10.5f);
  EXPECT_EQ(read.line_end_margin, 0.15f);
  EXPECT_EQ(read.cls_sample_lines, 3);
  EXPECT_TRUE(read.rec_batch_equal_widths);
}

TEST(MultiLanguageParams, DumpsEveryKeyInTableOrder) {
  // Numbers are compared as text, so their format counts too: 0.6, not 0.600000. The order is
  // pinned at the beginning, at the end and within the longer piece in the middle.
  const std::string dump = ParameterDumpText(ReadMultiLanguageParams(Json("{}")));
  EXPECT_TRUE(dump.starts_with(
      "thread_number=1\ndet_max_side_len=1280\ndet_min_side_len=-1\ndet_pad_value=0\ndet_normalize_mean=127\n"
      "det_normalize_std=1\ndet_db_box_thresh=0.6\ndet_db_unclip_ratio=1.5\ndet_db_score_mode=fast\n"))
      << dump;
  EXPECT_NE(dump.find("\nrec_normalize_is_scale=1\n"), std::string::npos);
  EXPECT_NE(dump.find("\nexpand_w_pixel_for_rec_preprocessing=0.15\n"), std::string::npos);
  EXPECT_NE(dump.find("\ntext_post_process_method=\ninput_img_gray=1\nrec_batch_size=8\ncls_batch_size=12\n"),
            std::string::npos);
  EXPECT_TRUE(dump.ends_with("cls_crop_if_large=1\ncls_thresh=0.9\ncls_label_num=4\n")) << dump;

  const MultiLanguageParams read = ReadMultiLanguageParams(
      Json(R"({"rec_image_h": 32, "text_post_process_method": "arabic", "cls_crop_if_large": 2,
               "rotate_for_rec": true, "det_max_side_len": 960})"));
  EXPECT_EQ(read.rec_image_h, 32);
  EXPECT_EQ(read.text_post_process_method, "arabic");
  EXPECT_EQ(read.cls_crop_if_large, 2);
  EXPECT_TRUE(read.rotate_for_rec);
  // The newlines on both sides make this match a whole line, so neither a longer key nor a value
  // such as 9600 would pass.
  EXPECT_NE(ParameterDumpText(read).find("\ndet_max_side_len=960\n"), std::string::npos);
}

}  // namespace
}  // namespace nuvesk::ocr
