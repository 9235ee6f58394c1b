/*
 * Turns the JSON settings of a model pack into typed parameter structs and prints the
 * multi-language ones as text. Each struct has one table of key and member pairs, and a visitor
 * passed over that table does the reading or the printing. Reading is lenient: a key that is
 * absent or has the wrong JSON type leaves the member at the value it had before. Only text that
 * is not valid JSON is reported as an error.
 */
#include "engine/nuvesk_ocr_params.h"

#include <cstdint>
#include <limits>
#include <sstream>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace nuvesk::ocr {
namespace {

// Gives null for a missing key and also when params is no object, such as the null value
// ReadPackParams returns for a pack without settings. The pointer refers into params and is valid
// only while that lives unchanged.
const nlohmann::json* Member(const nlohmann::json& params, const std::string& key) {
  if (!params.is_object()) return nullptr;
  const auto found = params.find(key);
  return found == params.end() ? nullptr : &*found;
}

// These overloads let the table visitors pick the reader from the member's type at compile time.
// The references are not const, so a member of another type fails to compile instead of being
// converted silently.
void Read(const nlohmann::json& params, const std::string& key, int& value) {
  NuveskOcrTools::ReadIntParam(params, key, value);
}
void Read(const nlohmann::json& params, const std::string& key, float& value) {
  NuveskOcrTools::ReadFloatParam(params, key, value);
}
void Read(const nlohmann::json& params, const std::string& key, double& value) {
  NuveskOcrTools::ReadDoubleParam(params, key, value);
}
void Read(const nlohmann::json& params, const std::string& key, bool& value) {
  NuveskOcrTools::ReadBoolParam(params, key, value);
}
void Read(const nlohmann::json& params, const std::string& key, std::string& value) {
  NuveskOcrTools::ReadStringParam(params, key, value);
}

// Each visits every key of its table once, in table order, with its member.
template <class Visit>
void ForEachSingleLanguageKey(SingleLanguageParams& p, Visit visit) {
  // A member without a line here is never read from the pack and keeps its default. The keys
  // differ from the multi-language table in places: max_side_len here is det_max_side_len there.
  visit("thread_number", p.thread_number);
  visit("cls_batch_size", p.cls_batch_size);
  visit("rec_batch_size", p.rec_batch_size);
  visit("max_side_len", p.max_side_len);
  visit("det_db_thresh", p.det_db_thresh);
  visit("det_db_box_thresh", p.det_db_box_thresh);
  visit("det_db_unclip_ratio", p.det_db_unclip_ratio);
  visit("det_db_score_mode", p.det_db_score_mode);
  visit("use_dilation", p.use_dilation);
  visit("cls_thresh", p.cls_thresh);
  visit("cls_crop_if_large", p.cls_crop_if_large);
  visit("det_text_height", p.det_text_height);
  visit("line_end_margin", p.line_end_margin);
  visit("cls_sample_lines", p.cls_sample_lines);
  visit("rec_batch_equal_widths", p.rec_batch_equal_widths);
}

// Params is a template parameter so that the same table serves a mutable struct when reading and a
// const one when printing.
template <class Params, class Visit>
void ForEachMultiLanguageKey(Params& p, Visit visit) {
  visit("thread_number", p.thread_number);
  visit("det_max_side_len", p.det_max_side_len);
  visit("det_min_side_len", p.det_min_side_len);
  visit("det_pad_value", p.det_pad_value);
  visit("det_normalize_mean", p.det_normalize_mean);
  visit("det_normalize_std", p.det_normalize_std);
  visit("det_db_box_thresh", p.det_db_box_thresh);
  visit("det_db_unclip_ratio", p.det_db_unclip_ratio);
  visit("det_db_score_mode", p.det_db_score_mode);
  visit("det_use_dilation", p.det_use_dilation);
  visit("det_postprocessor_version", p.det_postprocessor_version);
  visit("det_static_shape_infer", p.det_static_shape_infer);
  visit("rec_image_h", p.rec_image_h);
  visit("rec_normalize_mean", p.rec_normalize_mean);
  visit("rec_normalize_std", p.rec_normalize_std);
  visit("rec_normalize_is_scale", p.rec_normalize_is_scale);
  visit("rec_pad_value", p.rec_pad_value);
  visit("save_image_to_disk_flag", p.save_image_to_disk_flag);
  visit("rotate_for_rec", p.rotate_for_rec);
  visit("expand_w_pixel_for_rec_preprocessing", p.expand_w_pixel_for_rec_preprocessing);
  visit("expand_h_pixel_for_rec_preprocessing", p.expand_h_pixel_for_rec_preprocessing);
  visit("recognize_last_nrows_only", p.recognize_last_nrows_only);
  visit("text_post_process_method", p.text_post_process_method);
  visit("input_img_gray", p.input_img_gray);
  visit("rec_batch_size", p.rec_batch_size);
  visit("cls_batch_size", p.cls_batch_size);
  visit("cls_crop_if_large", p.cls_crop_if_large);
  visit("cls_thresh", p.cls_thresh);
  visit("cls_label_num", p.cls_label_num);
}

}  // namespace

void NuveskOcrTools::ReadStringParam(const nlohmann::json& params, const std::string& key,
                                     std::string& value) {
  const nlohmann::json* member = Member(params, key);
  if (member != nullptr && member->is_string()) value = member->get<std::string>();
}

void NuveskOcrTools::ReadIntParam(const nlohmann::json& params, const std::string& key, int& value) {
  const nlohmann::json* member = Member(params, key);
  if (member == nullptr) return;
  // A value beyond 32 bits would wrap into an unrelated setting.
  if (member->is_number_unsigned()) {
    // The unsigned case is tested first because is_number_integer() is true for unsigned values
    // too. Read as signed, 18446744073709551615 would turn into -1 and pass the range check; here
    // it is ignored. A negative number such as -1 takes the signed branch, and 960.0 matches
    // neither because it is a float.
    const auto number = member->get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      value = static_cast<int>(number);
  } else if (member->is_number_integer()) {
    const auto number = member->get<std::int64_t>();
    if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
      value = static_cast<int>(number);
    }
  }
}

void NuveskOcrTools::ReadFloatParam(const nlohmann::json& params, const std::string& key, float& value) {
  const nlohmann::json* member = Member(params, key);
  // Only a number written with a fraction or an exponent counts as a float in the parsed JSON: 2.0
  // is taken, while 2 is an integer and leaves the value unchanged. ReadDoubleParam follows the
  // same rule.
  if (member != nullptr && member->is_number_float()) value = static_cast<float>(member->get<double>());
}

void NuveskOcrTools::ReadDoubleParam(const nlohmann::json& params, const std::string& key, double& value) {
  const nlohmann::json* member = Member(params, key);
  if (member != nullptr && member->is_number_float()) value = member->get<double>();
}

void NuveskOcrTools::ReadBoolParam(const nlohmann::json& params, const std::string& key, bool& value) {
  const nlohmann::json* member = Member(params, key);
  // Numbers and strings are not converted: 1 or "true" leaves the value as it was.
  if (member != nullptr && member->is_boolean()) value = member->get<bool>();
}

common::Result<nlohmann::json> ReadPackParams(const nuvesk_arsenal::c_in_pack_file& pack) {
  const auto body = pack.entry("params");
  // A missing or empty entry is a success with a null value, so the struct readers then return
  // their defaults.
  if (!body || body->empty()) return nlohmann::json();
  // The final false turns parse exceptions off, so malformed text yields a discarded value, tested
  // next. Valid JSON that is no object, such as [1], passes and sets nothing.
  nlohmann::json params = nlohmann::json::parse(body->begin(), body->end(), nullptr, false);
  if (params.is_discarded()) return common::fail("params format invalid");
  return params;
}

SingleLanguageParams ReadSingleLanguageParams(const nlohmann::json& params) {
  SingleLanguageParams p;
  ForEachSingleLanguageKey(p, [&](const char* key, auto& member) { Read(params, key, member); });
  return p;
}

MultiLanguageParams ReadMultiLanguageParams(const nlohmann::json& params) {
  MultiLanguageParams p;
  ForEachMultiLanguageKey(p, [&](const char* key, auto& member) { Read(params, key, member); });
  return p;
}

std::string ParameterDumpText(const MultiLanguageParams& params) {
  std::ostringstream text;
  ForEachMultiLanguageKey(params, [&](const char* key, const auto& member) {
    text << key << '=';
    // The visitor receives a const reference, so decay_t must strip both before the comparison
    // with bool can match.
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, bool>) {
      text << (member ? 1 : 0);
    } else {
      text << member;
    }
    text << '\n';
  });
  return text.str();
}

}  // namespace nuvesk::ocr
