#include "pipeline/db_detector_postprocessor.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "sdk/sdk_log.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// Wraps a caller's map without copying; the geometry never writes its inputs.
cv::Mat WrapMap(std::span<const float> map, int height, int width) {
  return cv::Mat(height, width, CV_32FC1, const_cast<float*>(map.data()));
}

// The probability as a byte, truncated. A model that strays outside [0, 1]
// (or gives NaN) is held to the byte range rather than overflowing it.
uchar ProbabilityByte(float probability) {
  const float scaled = probability * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<uchar>(scaled);
}

}  // namespace

bool DBDetectorPostprocessor::SingleBatchPostprocessor(std::span<const float> prob_map, int height, int width,
                                                       const ImageInfo& det_img_info,
                                                       std::vector<DetBox>* boxes) const {
  const cv::Mat pred = WrapMap(prob_map, height, width).clone();
  cv::Mat bytes(height, width, CV_8UC1);
  std::transform(pred.begin<float>(), pred.end<float>(), bytes.begin<uchar>(), ProbabilityByte);
  cv::Mat bitmap;
  cv::threshold(bytes, bitmap, det_db_thresh * 255.0, 255.0, cv::THRESH_BINARY);
  bitmap = Dilated(bitmap);

  const IntBoxList found =
      util_post_processor_.BoxesFromBitmap(pred, bitmap, static_cast<float>(det_db_box_thresh),
                                           static_cast<float>(det_db_unclip_ratio), det_db_score_mode);
  std::vector<int> no_classes;
  AppendBoxes(util_post_processor_.FilterTagDetRes(found, {}, det_img_info, no_classes), boxes);
  return true;
}

bool DBDetectorPostprocessor::SingleBatchPostprocessor_V1(std::span<const float> prob_map, int height,
                                                          int width, std::span<const std::int64_t> class_map,
                                                          const ImageInfo& det_img_info,
                                                          std::vector<DetBox>* boxes,
                                                          std::vector<int>* classes) const {
  const cv::Mat pred = WrapMap(prob_map, height, width);
  cv::Mat bitmap(height, width, CV_8UC1);
  std::transform(pred.begin<float>(), pred.end<float>(), bitmap.begin<uchar>(), [&](float p) {
    return static_cast<uchar>(static_cast<double>(p) > det_db_thresh ? 255 : 0);
  });
  bitmap = Dilated(bitmap);

  const auto box_thresh = static_cast<float>(det_db_box_thresh);
  const auto unclip_ratio = static_cast<float>(det_db_unclip_ratio);
  if (class_num < 2 || class_map.empty()) {
    const IntBoxList found =
        util_post_processor_.BoxesFromBitmap(pred, bitmap, box_thresh, unclip_ratio, det_db_score_mode);
    std::vector<int> no_classes;
    AppendBoxes(util_post_processor_.FilterTagDetRes(found, {}, det_img_info, no_classes), boxes);
    return true;
  }

  cv::Mat class_bytes(height, width, CV_8UC1);
  std::transform(class_map.begin(), class_map.end(), class_bytes.begin<uchar>(),
                 [](std::int64_t value) { return static_cast<uchar>(value & 0xff); });
  IntBoxList found;
  std::vector<int> found_classes;
  util_post_processor_.BoxesAndClassesFromBitmap(pred, bitmap, class_bytes, box_thresh, unclip_ratio,
                                                 det_db_score_mode, class_num, class_vote_step, found,
                                                 found_classes);
  AppendBoxes(util_post_processor_.FilterTagDetRes(found, found_classes, det_img_info, *classes), boxes);
  return true;
}

bool DBDetectorPostprocessor::SetPostprocessorVersion(int version) {
  if (version != 0 && version != 1) {
    NUVESK_OCR_LOG_E("The version of postprocessor must be 0 or 1");
    return false;
  }
  postprocessor_version_ = version;
  return true;
}

cv::Mat DBDetectorPostprocessor::Dilated(cv::Mat bitmap) const {
  if (!use_dilation) return bitmap;
  cv::dilate(bitmap, bitmap, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2, 2)));
  return bitmap;
}

void DBDetectorPostprocessor::AppendBoxes(const IntBoxList& found, std::vector<DetBox>* result) const {
  for (const auto& box : found) {
    DetBox flat{};
    for (std::size_t i = 0; i < 4; ++i) {
      flat[2 * i] = box[i][0];
      flat[2 * i + 1] = box[i][1];
    }
    result->push_back(flat);
  }
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
