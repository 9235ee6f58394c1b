#pragma once

#include <array>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Four {x, y} corners in single precision.
using FloatBox = std::vector<std::vector<float>>;
// Four {x, y} corners in whole pixels.
using IntBox = std::vector<std::vector<int>>;
using IntBoxList = std::vector<IntBox>;
// Target width, target height, then the width and height of the grid the
// boxes were measured on.
using ImageInfo = std::array<int, 4>;

// Turns a DB probability map and its bitmap into text boxes. Holds no state:
// every operation reads only its arguments and never writes an input matrix.
class PostProcessor {
 public:
  // Boxes on the probability map's grid, corners in mini-box order. A score
  // mode of exactly "slow" scores the contour polygon, anything else the
  // four corners of the mini box.
  IntBoxList BoxesFromBitmap(cv::Mat pred, cv::Mat bitmap, const float& box_thresh, const float& unclip_ratio,
                             const std::string& score_mode) const;

  // As BoxesFromBitmap, and with two or more classes also one class per box
  // by a vote of the class map (8-bit class indices). Appends to both lists.
  void BoxesAndClassesFromBitmap(cv::Mat pred, cv::Mat bitmap, cv::Mat class_map, const float& box_thresh,
                                 const float& unclip_ratio, const std::string& score_mode,
                                 const int& class_num, const int& class_vote_step, IntBoxList& boxes,
                                 std::vector<int>& classes) const;

  // Carries boxes from the grid to the target image, orders their corners
  // clockwise from the top-left, clamps them and drops boxes under 5 pixels
  // on a side. Appends the class of every kept box to out_classes when
  // classes is not empty.
  IntBoxList FilterTagDetRes(IntBoxList boxes, const std::vector<int>& classes, const ImageInfo& img_info,
                             std::vector<int>& out_classes) const;

  // Corners of a rotated rectangle as top-left, top-right, bottom-right,
  // bottom-left; longer_side receives the rectangle's longer side.
  FloatBox GetMiniBoxes(cv::RotatedRect box, float& longer_side) const;

  // Grows the box outwards by area * ratio / perimeter and fits a
  // minimum-area rectangle around the result.
  cv::RotatedRect UnClip(const FloatBox& box, const float& unclip_ratio) const;

  void GetContourArea(const FloatBox& box, float unclip_ratio, float& distance) const;

  float BoxScoreFast(const FloatBox& box, cv::Mat pred) const;
  float PolygonScoreAcc(const std::vector<cv::Point>& contour, cv::Mat pred) const;

  void BoxAndClassScoreFast(const FloatBox& box, cv::Mat pred, float& score, cv::Mat class_map, int class_num,
                            int class_vote_step, int& class_id) const;
  void PolygonScoreAndClassAcc(const std::vector<cv::Point>& contour, cv::Mat pred, float& score,
                               cv::Mat class_map, int class_num, int class_vote_step, int& class_id) const;

  IntBox OrderPointsClockwise(IntBox pts) const;

  // Rows of a single-channel 32-bit float matrix.
  std::vector<std::vector<float>> Mat2Vector(cv::Mat mat) const;

  static bool XsortInt(const std::vector<int>& a, const std::vector<int>& b);
  static bool XsortFp32(const std::vector<float>& a, const std::vector<float>& b);
};

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
