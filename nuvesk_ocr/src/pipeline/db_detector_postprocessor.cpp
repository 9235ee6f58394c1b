/*
 * Turns the detector's raw output tensors into boxes on the source images. Both batch entry points
 * first have the probability output's shape checked, and only then resize the result lists and
 * walk the images. For each image the probability map becomes a black and white bitmap, the shared
 * box finder searches it, and the filter maps the found corners back with that image's info before
 * they are appended. The maps are views into the tensors' memory, so the tensors must stay alive
 * and unchanged during a call. The two versions differ in how a pixel is judged to be text and in
 * whether classes are voted.
 */
#include "pipeline/db_detector_postprocessor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "kit/fd_logger.h"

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
  // The negated test is also true for NaN, which fails every comparison. Together with the next
  // check it keeps the cast within 0 to 255, since converting a float outside that range to a byte
  // is undefined.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<uchar>(scaled);
}

// One image's slice of a [images, ...] output.
struct OutputLayout {
  std::size_t images = 0;
  std::size_t per_image = 0;
  int height = 0;
  int width = 0;
};

// The layout of a probability output of [images, 1, height, width] floats
// for one image info per image; false for anything else, which a wrong
// model could produce and which must not be read out of bounds.
bool ProbabilityLayout(const FDTensor& tensor, std::size_t infos, OutputLayout* layout) {
  const auto& shape = tensor.shape;
  // The image count may be 0, in which case null data is accepted and the callers' loops do
  // nothing. The other dimensions must be positive, and a negative count is refused here because
  // it would become a huge number in the cast to size_t below.
  if (tensor.dtype != FDDataType::FP32 || shape.size() != 4 || shape[0] < 0 ||
      std::any_of(shape.begin() + 1, shape.end(), [](std::int64_t d) { return d <= 0; }) ||
      (shape[0] > 0 && tensor.Data() == nullptr)) {
    FDERROR << "The detection output must be float32 of shape [images, 1, height, width].";
    return false;
  }
  // The callers index the image infos by image number, so the counts must match before any loop
  // starts.
  if (static_cast<std::size_t>(shape[0]) != infos) {
    FDERROR << "The detection output holds " << shape[0] << " images, but " << infos << " were given.";
    return false;
  }
  layout->images = static_cast<std::size_t>(shape[0]);
  // The distance in floats from one image to the next. An output of [2, 1, 736, 960] gives 1 * 736
  // * 960 = 706560, so the second image starts at float 706560. The sum starts from a 64-bit 1 so
  // that the product is formed in 64 bits.
  layout->per_image = static_cast<std::size_t>(
      std::accumulate(shape.begin() + 1, shape.end(), std::int64_t{1}, std::multiplies<>()));
  layout->height = static_cast<int>(shape[2]);
  layout->width = static_cast<int>(shape[3]);
  return true;
}

// A view of image i's height x width floats inside the tensor, without a copy; i must be below
// layout.images.
std::span<const float> ImageMap(const FDTensor& tensor, const OutputLayout& layout, std::size_t i) {
  const auto* data = static_cast<const float*>(tensor.Data());
  return {data + i * layout.per_image, static_cast<std::size_t>(layout.height) * layout.width};
}

// Image i's slice of a class output of [images, (1,) height, width] int64
// values, or empty when there is none of that form.
std::span<const std::int64_t> ImageClasses(const FDTensor* tensor, const OutputLayout& layout,
                                           std::size_t i) {
  const std::size_t pixels = static_cast<std::size_t>(layout.height) * layout.width;
  // Comparing the total element count rather than the shape accepts the form with and without the
  // extra dimension of 1, as both lie in memory the same way. The count also guarantees that image
  // i's slice ends inside the tensor.
  if (tensor == nullptr || tensor->dtype != FDDataType::INT64 || tensor->Data() == nullptr ||
      tensor->shape.empty() || static_cast<std::size_t>(tensor->Numel()) != layout.images * pixels) {
    return {};
  }
  return {static_cast<const std::int64_t*>(tensor->Data()) + i * pixels, pixels};
}

}  // namespace

bool DBDetectorPostprocessor::Run(const std::vector<FDTensor>& tensors,
                                  std::vector<std::vector<DetBox>>* box_results,
                                  const std::vector<ImageInfo>& batch_det_img_info) const {
  OutputLayout layout;
  if (tensors.empty() || !ProbabilityLayout(tensors[0], batch_det_img_info.size(), &layout)) return false;
  // Resizing keeps the boxes already in the first lists, which the new ones are added behind, and
  // drops lists beyond the batch.
  box_results->resize(layout.images);
  for (std::size_t i = 0; i < layout.images; ++i) {
    SingleBatchPostprocessor(ImageMap(tensors[0], layout, i), layout.height, layout.width,
                             batch_det_img_info[i], &(*box_results)[i]);
  }
  return true;
}

bool DBDetectorPostprocessor::RunWithClasses(const std::vector<FDTensor>& tensors,
                                             std::vector<std::vector<DetBox>>* box_results,
                                             std::vector<std::vector<int>>* class_results,
                                             const std::vector<ImageInfo>& batch_det_img_info) const {
  if (tensors.empty()) return false;
  // Exactly two tensors mean classes first and probabilities second. With any other number the
  // first tensor is read as probabilities and no class map is used.
  const bool two_outputs = tensors.size() == 2;
  const FDTensor& probabilities = two_outputs ? tensors[1] : tensors[0];
  const FDTensor* class_output = two_outputs ? &tensors[0] : nullptr;
  OutputLayout layout;
  if (!ProbabilityLayout(probabilities, batch_det_img_info.size(), &layout)) return false;
  box_results->resize(layout.images);
  class_results->resize(layout.images);
  for (std::size_t i = 0; i < layout.images; ++i) {
    const std::span<const float> map = ImageMap(probabilities, layout, i);
    // Version 0 ignores a class output, so the image's class list stays as the resize left it.
    if (postprocessor_version_ == 0) {
      SingleBatchPostprocessor(map, layout.height, layout.width, batch_det_img_info[i], &(*box_results)[i]);
      continue;
    }
    // With fewer than two classes there is nothing to vote on. The empty span sends the version 1
    // routine down its path without classes, as does a class output of an unexpected form.
    const auto classes =
        class_num >= 2 ? ImageClasses(class_output, layout, i) : std::span<const std::int64_t>();
    SingleBatchPostprocessor_V1(map, layout.height, layout.width, classes, batch_det_img_info[i],
                                &(*box_results)[i], &(*class_results)[i]);
  }
  return true;
}

bool DBDetectorPostprocessor::SingleBatchPostprocessor(std::span<const float> prob_map, int height, int width,
                                                       const ImageInfo& det_img_info,
                                                       std::vector<DetBox>* boxes) const {
  const cv::Mat pred = WrapMap(prob_map, height, width).clone();
  cv::Mat bytes(height, width, CV_8UC1);
  std::transform(pred.begin<float>(), pred.end<float>(), bytes.begin<uchar>(), ProbabilityByte);
  cv::Mat bitmap;
  // Truncation to bytes makes this stricter than comparing the probabilities themselves. With a
  // threshold of 0.3 the limit is 76.5: a probability of 0.301 scales to 76.755, becomes byte 76
  // and counts as background, while version 1 takes the same pixel as text.
  cv::threshold(bytes, bitmap, det_db_thresh * 255.0, 255.0, cv::THRESH_BINARY);
  bitmap = Dilated(bitmap);

  const IntBoxList found =
      util_post_processor_.BoxesFromBitmap(pred, bitmap, static_cast<float>(det_db_box_thresh),
                                           static_cast<float>(det_db_unclip_ratio), det_db_score_mode);
  // The filter needs somewhere to put classes; this list stays local and is dropped.
  std::vector<int> no_classes;
  AppendBoxes(util_post_processor_.FilterTagDetRes(found, {}, det_img_info, no_classes), boxes);
  return true;
}

bool DBDetectorPostprocessor::SingleBatchPostprocessor_V1(std::span<const float> prob_map, int height,
                                                          int width, std::span<const std::int64_t> class_map,
                                                          const ImageInfo& det_img_info,
                                                          std::vector<DetBox>* boxes,
                                                          std::vector<int>* classes) const {
  // No copy is made here: pred refers directly to the caller's floats.
  const cv::Mat pred = WrapMap(prob_map, height, width);
  cv::Mat bitmap(height, width, CV_8UC1);
  // The probability is compared as it is, without the rounding to bytes of version 0, so 0.301
  // passes a threshold of 0.3. NaN compares false and becomes background.
  std::transform(pred.begin<float>(), pred.end<float>(), bitmap.begin<uchar>(), [&](float p) {
    return static_cast<uchar>(static_cast<double>(p) > det_db_thresh ? 255 : 0);
  });
  bitmap = Dilated(bitmap);

  const auto box_thresh = static_cast<float>(det_db_box_thresh);
  const auto unclip_ratio = static_cast<float>(det_db_unclip_ratio);
  // This path must not touch classes, because the caller may pass null when no classes are wanted.
  if (class_num < 2 || class_map.empty()) {
    const IntBoxList found =
        util_post_processor_.BoxesFromBitmap(pred, bitmap, box_thresh, unclip_ratio, det_db_score_mode);
    std::vector<int> no_classes;
    AppendBoxes(util_post_processor_.FilterTagDetRes(found, {}, det_img_info, no_classes), boxes);
    return true;
  }

  cv::Mat class_bytes(height, width, CV_8UC1);
  // Keeping the low byte means that class values from 0 to 255 survive unchanged, while 256 would
  // read as 0.
  std::transform(class_map.begin(), class_map.end(), class_bytes.begin<uchar>(),
                 [](std::int64_t value) { return static_cast<uchar>(value & 0xff); });
  IntBoxList found;
  std::vector<int> found_classes;
  // The vote gives the found boxes their classes, and both lists then go through the filter
  // together. From here on classes must not be null, as it is dereferenced for the filter's
  // output.
  util_post_processor_.BoxesAndClassesFromBitmap(pred, bitmap, class_bytes, box_thresh, unclip_ratio,
                                                 det_db_score_mode, class_num, class_vote_step, found,
                                                 found_classes);
  AppendBoxes(util_post_processor_.FilterTagDetRes(found, found_classes, det_img_info, *classes), boxes);
  return true;
}

bool DBDetectorPostprocessor::SetPostprocessorVersion(int version) {
  // A refused version leaves the current one in force.
  if (version != 0 && version != 1) {
    FDERROR << "The version of postprocessor must be 0 or 1";
    return false;
  }
  postprocessor_version_ = version;
  return true;
}

// Thickens the white areas with a 2 x 2 kernel when use_dilation is set: a lone pixel away from
// the border grows into a 2 x 2 block, and gaps one pixel wide close, which can join broken
// strokes into one region. The cv::Mat argument shares its pixels with the caller's, so the
// caller's bitmap is changed in place as well.
cv::Mat DBDetectorPostprocessor::Dilated(cv::Mat bitmap) const {
  if (!use_dilation) return bitmap;
  cv::dilate(bitmap, bitmap, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2, 2)));
  return bitmap;
}

// Flattens the corners in their given order to x, y pairs: (10,20), (50,20), (50,40), (10,40)
// becomes {10, 20, 50, 20, 50, 40, 10, 40}. Boxes already in the result stay in front.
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
