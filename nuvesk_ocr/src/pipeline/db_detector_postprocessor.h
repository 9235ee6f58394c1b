#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kit/fd_tensor.h"
#include "pipeline/post_processor.h"
#include "pipeline/sorted_boxes.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Turns the DB detector's probability maps into boxes on the source images.
// The settings are plain members that the owner sets before the first run.
class DBDetectorPostprocessor {
 public:
  // Boxes of every image of the batch from the first output ([images, 1,
  // height, width] floats), each scaled back with its own image info.
  // box_results gets one list per image; existing lists are appended to.
  // Refuses (leaving the lists as they were) an output of another form.
  bool Run(const std::vector<FDTensor>& tensors, std::vector<std::vector<DetBox>>* box_results,
           const std::vector<ImageInfo>& batch_det_img_info) const;

  // As Run, by the routine of the postprocessor version. A model with two
  // outputs gives the class map first and the probabilities second; the
  // class lists are filled only with version 1 and class_num of 2 or more.
  bool RunWithClasses(const std::vector<FDTensor>& tensors, std::vector<std::vector<DetBox>>* box_results,
                      std::vector<std::vector<int>>* class_results,
                      const std::vector<ImageInfo>& batch_det_img_info) const;

  // Boxes of one image from its height x width probability map (values in
  // [0, 1]); appended to boxes in the source image's pixels.
  bool SingleBatchPostprocessor(std::span<const float> prob_map, int height, int width,
                                const ImageInfo& det_img_info, std::vector<DetBox>* boxes) const;

  // As SingleBatchPostprocessor, but a pixel is text when its probability
  // itself exceeds det_db_thresh. With class_num of 2 or more and a class
  // output (one class per pixel, low byte used), each box also gets a class
  // appended to classes, which may be null otherwise.
  bool SingleBatchPostprocessor_V1(std::span<const float> prob_map, int height, int width,
                                   std::span<const std::int64_t> class_map, const ImageInfo& det_img_info,
                                   std::vector<DetBox>* boxes, std::vector<int>* classes) const;

  // Accepts 0 and 1; any other version is logged and refused.
  bool SetPostprocessorVersion(int version);
  int GetPostprocessorVersion() const { return postprocessor_version_; }

  double det_db_thresh = 0.3;
  double det_db_box_thresh = 0.6;
  double det_db_unclip_ratio = 1.5;
  std::string det_db_score_mode = "slow";
  bool use_dilation = false;
  int class_num = 1;
  int class_vote_step = 1;

 private:
  cv::Mat Dilated(cv::Mat bitmap) const;
  void AppendBoxes(const IntBoxList& boxes, std::vector<DetBox>* result) const;

  PostProcessor util_post_processor_;
  int postprocessor_version_ = 0;
};

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
