#pragma once

// The "params" JSON of a model pack: typed readers and the two key tables of
// the single- and the multi-language engine. A key is taken only when the
// value has the key's JSON type (integer: written without fraction or
// exponent; float: written with one); otherwise its default stays.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "arsenal/nuvesk_arsenal.h"
#include "nuvesk_result.h"

namespace nuvesk::ocr {

class NuveskOcrTools {
 public:
  // Each replaces `value` when `params` is an object holding `key` with a
  // value of the reader's type, and leaves it alone otherwise. Integers
  // outside 32 bits are not taken.
  static void ReadStringParam(const nlohmann::json& params, const std::string& key, std::string& value);
  static void ReadIntParam(const nlohmann::json& params, const std::string& key, int& value);
  static void ReadFloatParam(const nlohmann::json& params, const std::string& key, float& value);
  static void ReadDoubleParam(const nlohmann::json& params, const std::string& key, double& value);
  static void ReadBoolParam(const nlohmann::json& params, const std::string& key, bool& value);
};

// The pack's "params" entry as JSON: null when the pack has none (or an
// empty one); an error when it is not valid JSON.
common::Result<nlohmann::json> ReadPackParams(const nuvesk_arsenal::c_in_pack_file& pack);

// Keys of the single-language engine (PPOCRv4).
struct SingleLanguageParams {
  int thread_number = 1;
  int cls_batch_size = 1;
  int rec_batch_size = 6;
  int max_side_len = 960;
  double det_db_thresh = 0.3;
  double det_db_box_thresh = 0.6;
  double det_db_unclip_ratio = 1.5;
  std::string det_db_score_mode = "slow";
  int use_dilation = 0;
  float cls_thresh = 0.9f;
  int cls_crop_if_large = 0;
  // The characters' height in the detector's input; 0 keeps the longest-side
  // rule alone (DBDetectorPreprocessor::text_height).
  float det_text_height = 0.0f;
  // How far a line's crop reaches past each end of its box, as a share of
  // the box's thickness; 0 cuts the box itself (PPOCRv2::SetLineEndMargin).
  float line_end_margin = 0.0f;
  // Lines of each kind the classifier judges a page by; 0 classifies every
  // line (PPOCRv2::SetClsSampleLines).
  int cls_sample_lines = 0;
  // Recogniser windows hold only lines of one batch width
  // (PPOCRv2::SetRecBatchEqualWidths).
  bool rec_batch_equal_widths = false;
};
SingleLanguageParams ReadSingleLanguageParams(const nlohmann::json& params);

// Keys of the multi-language engine (PPOCRv4_Multilanguage), in the order of
// the parameter dump.
struct MultiLanguageParams {
  int thread_number = 1;
  int det_max_side_len = 1280;
  int det_min_side_len = -1;
  float det_pad_value = 0.0f;
  float det_normalize_mean = 127.0f;
  float det_normalize_std = 1.0f;
  float det_db_box_thresh = 0.6f;
  float det_db_unclip_ratio = 1.5f;
  std::string det_db_score_mode = "fast";
  int det_use_dilation = 0;
  int det_postprocessor_version = 1;
  bool det_static_shape_infer = false;
  int rec_image_h = 48;
  float rec_normalize_mean = 0.5f;
  float rec_normalize_std = 0.5f;
  bool rec_normalize_is_scale = true;
  float rec_pad_value = 0.0f;
  bool save_image_to_disk_flag = false;
  bool rotate_for_rec = false;
  float expand_w_pixel_for_rec_preprocessing = 0.15f;
  int expand_h_pixel_for_rec_preprocessing = 2;
  int recognize_last_nrows_only = -1;
  std::string text_post_process_method;
  bool input_img_gray = true;
  int rec_batch_size = 8;
  int cls_batch_size = 12;
  int cls_crop_if_large = 1;
  float cls_thresh = 0.9f;
  int cls_label_num = 4;
};
MultiLanguageParams ReadMultiLanguageParams(const nlohmann::json& params);

// One "key=value" line per key of the multi-language table, in table order:
// integers in decimal, floats in the stream's default format (0.15, 127),
// booleans as 0 or 1, strings as they are.
std::string ParameterDumpText(const MultiLanguageParams& params);

}  // namespace nuvesk::ocr
